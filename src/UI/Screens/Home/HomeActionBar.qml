import QtQuick
import Brelic.Theme
import Brelic.Components

// "New roll" and "I have an invite code" floating over the bottom of the list,
// on a fade to ink so the cards slide out under it.
Item {
    id: root
    signal createGroup()
    signal joinGroup()

    implicitWidth: 390
    implicitHeight: 64 + column.height + 12

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.withOpacity(Theme.ink, 0) }
            GradientStop { position: 0.55; color: Theme.ink }
            GradientStop { position: 1; color: Theme.ink }
        }
    }
    // The bar takes the taps that land on it, not the cards beneath.
    MouseArea { anchors.fill: parent }

    Column {
        id: column
        x: 24
        y: 64
        width: root.width - 48
        spacing: 4
        Entrance {
            width: parent.width
            height: 56
            delay: 0.62
            distance: 18
            GoldButton {
                objectName: "newRollButton"
                width: parent.width
                text: "New roll"
                icon: "plus"
                onClicked: root.createGroup()
            }
        }
        Entrance {
            width: parent.width
            height: 44
            delay: 0.7
            distance: 18
            QuietButton {
                objectName: "inviteCodeButton"
                width: parent.width
                text: "I have an invite code"
                color: Theme.muted
                onClicked: root.joinGroup()
            }
        }
    }
}
