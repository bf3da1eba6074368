import QtQuick
import QtQuick.Shapes
import Brelic.Theme
import Brelic.Components

// Gold corner brackets framing the picture, breathing slowly outward and
// back, with a still centre dot. Takes no touches.
Item {
    id: brackets
    property real breathe
    enabled: false

    readonly property real boxLeft: 34 - 3 * breathe
    readonly property real boxRight: width - 34 + 3 * breathe
    readonly property real boxTop: 0.2 * height - 3 * breathe
    readonly property real boxBottom: 0.72 * height + 3 * breathe
    readonly property real arm: 26

    SequentialAnimation on breathe {
        loops: Animation.Infinite
        running: brackets.OnScreen.shown
        NumberAnimation {
            from: 0
            to: 1
            duration: 3200
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.designCurve
        }
        NumberAnimation {
            from: 1
            to: 0
            duration: 3200
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.designCurve
        }
    }

    Shape {
        objectName: "bracketShape"
        anchors.fill: parent
        ShapePath {
            strokeColor: Theme.withOpacity(Theme.gold, 0.7 + 0.3 * brackets.breathe)
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin

            PathMove { x: brackets.boxLeft + brackets.arm; y: brackets.boxTop }
            PathLine { x: brackets.boxLeft; y: brackets.boxTop }
            PathLine { x: brackets.boxLeft; y: brackets.boxTop + brackets.arm }

            PathMove { x: brackets.boxRight - brackets.arm; y: brackets.boxTop }
            PathLine { x: brackets.boxRight; y: brackets.boxTop }
            PathLine { x: brackets.boxRight; y: brackets.boxTop + brackets.arm }

            PathMove { x: brackets.boxLeft + brackets.arm; y: brackets.boxBottom }
            PathLine { x: brackets.boxLeft; y: brackets.boxBottom }
            PathLine { x: brackets.boxLeft; y: brackets.boxBottom - brackets.arm }

            PathMove { x: brackets.boxRight - brackets.arm; y: brackets.boxBottom }
            PathLine { x: brackets.boxRight; y: brackets.boxBottom }
            PathLine { x: brackets.boxRight; y: brackets.boxBottom - brackets.arm }
        }
    }

    Rectangle {
        objectName: "centreDot"
        x: brackets.width / 2 - 3
        y: 0.46 * brackets.height - 3
        width: 6
        height: 6
        radius: 3
        color: Theme.gold
    }
}
