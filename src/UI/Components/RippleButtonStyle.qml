import QtQuick
import Brelic.Theme
import Brelic.Components

// While pressed: a disc of `color` at 0.12 behind the content and the whole at
// 0.96, eased out over 0.12 s both ways.
Item {
    id: style
    property bool pressed: false
    property color color: Theme.ivory
    default property alias content: body.data

    scale: pressed ? 0.96 : 1
    Behavior on scale {
        EaseOut {
            duration: Theme.pressDuration
        }
    }

    ContinuousShape {
        objectName: "rippleDisc"
        anchors.fill: parent
        circle: true
        fillColor: style.color
        opacity: style.pressed ? 0.12 : 0
        visible: opacity > 0
        Behavior on opacity {
            EaseOut {
                duration: Theme.pressDuration
            }
        }
    }
    Item {
        id: body
        anchors.fill: parent
    }
}
