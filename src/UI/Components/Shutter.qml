import QtQuick
import Qt5Compat.GraphicalEffects
import Brelic.Theme
import Brelic.Components

// The round gold release button: a gold disc in a gold ring, with a pulse ring
// that keeps swelling and fading while `pulsing`. The cycle runs only while
// the shutter can be seen and starts afresh when it is seen again.
ButtonBase {
    id: root
    property real size: 84
    property bool pulsing: false
    property string label
    property real pulse: 0

    accessibleName: label
    hitKind: HitShape.Circle
    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    function startPulse() {
        pulseAnimation.stop()
        root.pulse = 0
        if (root.OnScreen.shown)
            pulseAnimation.start()
    }

    NumberAnimation {
        id: pulseAnimation
        objectName: "pulseAnimation"
        target: root
        property: "pulse"
        from: 0
        to: 1
        duration: 2200
        loops: Animation.Infinite
        easing.type: Easing.BezierSpline
        easing.bezierCurve: Theme.designCurve
    }

    Component.onCompleted: startPulse()
    onPulsingChanged: if (pulsing) startPulse()
    OnScreen.onShownChanged: {
        if (OnScreen.shown)
            startPulse()
        else
            pulseAnimation.stop()
    }

    PlainPressStyle {
        objectName: "pressStyle"
        anchors.fill: parent
        pressed: root.down

        ContinuousShape {
            objectName: "pulseRing"
            anchors.fill: parent
            visible: root.pulsing
            circle: true
            strokeColor: Theme.gold
            strokeWidth: 2
            opacity: (1 - root.pulse) * 0.7
            scale: 1 + 0.5 * root.pulse
        }
        ContinuousShape {
            objectName: "outerRing"
            anchors.fill: parent
            circle: true
            strokeColor: Theme.gold
            strokeWidth: 3
        }
        DropShadow {
            anchors.fill: disc
            source: disc
            transparentBorder: true
            verticalOffset: 4
            radius: 12
            samples: 25
            color: Theme.withOpacity(Theme.gold, 0.5)
        }
        ContinuousShape {
            id: disc
            objectName: "disc"
            anchors.centerIn: parent
            width: root.size - 16
            height: root.size - 16
            circle: true
            fillStops: Theme.goldBrushStops
        }
    }
}
