import QtQuick
import Brelic.Theme
import Brelic.Components

// While pressed the content fades to 0.82, eased out over 0.12 s both ways.
Item {
    id: style
    property bool pressed: false
    default property alias content: body.data

    opacity: pressed ? 0.82 : 1
    Behavior on opacity {
        EaseOut {
            duration: Theme.pressDuration
        }
    }

    Item {
        id: body
        anchors.fill: parent
    }
}
