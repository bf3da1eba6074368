import QtQuick
import Brelic.Theme
import Brelic.Components

// While pressed: a black capsule at 0.12 over the content and the whole at 0.985,
// both eased out over 0.12 s both ways.
Item {
    id: style
    property bool pressed: false
    default property alias content: body.data

    scale: pressed ? 0.985 : 1
    Behavior on scale {
        EaseOut {
            duration: Theme.pressDuration
        }
    }

    Item {
        id: body
        anchors.fill: parent
    }
    ContinuousShape {
        objectName: "pressDim"
        anchors.fill: parent
        fillColor: "black"
        opacity: style.pressed ? 0.12 : 0
        visible: opacity > 0
        Behavior on opacity {
            EaseOut {
                duration: Theme.pressDuration
            }
        }
    }
}
