import QtQuick
import Brelic.Theme

// While pressed: a black capsule at 0.12 over the content and the whole at 0.985,
// both eased out over 0.12 s both ways.
Item {
    id: style
    property bool pressed: false
    default property alias content: body.data
    property real progress: pressed ? 1 : 0
    Behavior on progress {
        NumberAnimation {
            duration: Theme.pressDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.easeOutCurve
        }
    }
    scale: 1 - 0.015 * progress

    Item {
        id: body
        anchors.fill: parent
    }
    ContinuousShape {
        objectName: "pressDim"
        anchors.fill: parent
        fillColor: "black"
        opacity: 0.12 * style.progress
        visible: style.progress > 0
    }
}
