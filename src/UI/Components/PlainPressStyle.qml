import QtQuick
import Brelic.Theme

// While pressed the content fades to 0.82, eased out over 0.12 s both ways.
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
    opacity: 1 - 0.18 * progress

    Item {
        id: body
        anchors.fill: parent
    }
}
