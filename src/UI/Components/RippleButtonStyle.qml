import QtQuick
import Brelic.Theme

// While pressed: a disc of `color` at 0.12 behind the content and the whole at
// 0.96, eased out over 0.12 s both ways.
Item {
    id: style
    property bool pressed: false
    property color color: Theme.ivory
    default property alias content: body.data
    property real progress: pressed ? 1 : 0
    Behavior on progress {
        NumberAnimation {
            duration: Theme.pressDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.easeOutCurve
        }
    }
    scale: 1 - 0.04 * progress

    ContinuousShape {
        objectName: "rippleDisc"
        anchors.fill: parent
        circle: true
        fillColor: style.color
        opacity: 0.12 * style.progress
        visible: style.progress > 0
    }
    Item {
        id: body
        anchors.fill: parent
    }
}
