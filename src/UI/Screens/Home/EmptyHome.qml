import QtQuick
import Brelic.Theme
import Brelic.Components

// A person without rolls: the print stack, a line of encouragement and the two ways in.
Item {
    id: root
    signal createGroup()
    signal joinGroup()

    implicitWidth: 390
    implicitHeight: 844

    PrintStack {
        id: prints
        objectName: "printStack"
        x: 24
        width: root.width - 48
        height: 340
    }

    // The texts sit in the middle of what the prints and the buttons leave.
    Column {
        id: texts
        x: 24
        width: root.width - 48
        y: prints.height + Math.max(0, (buttons.y - prints.height - height) / 2)

        Entrance {
            width: parent.width
            height: title.height
            delay: 0.5
            distance: 18
            QuorText {
                id: title
                objectName: "title"
                width: parent.width
                text: qsTr("Nothing on the roll yet")
                style: Fonts.style("CormorantGaramond-SemiBold", 40, 42, -0.4)
                color: Theme.ivory
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
        Item { width: 1; height: 10 }
        Entrance {
            width: 120
            height: 1
            anchors.horizontalCenter: parent.horizontalCenter
            delay: 0.6
            distance: 18
            HairlineRule { width: 120 }
        }
        Item { width: 1; height: 12 }
        Entrance {
            width: parent.width
            height: body.height
            delay: 0.65
            distance: 18
            QuorText {
                id: body
                objectName: "body"
                x: 24
                width: parent.width - 48
                text: qsTr("Start one for your next trip, or join a friend's with their code.")
                style: Fonts.style("Manrope-Regular", 14, 20, 0)
                color: Theme.muted
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }

    Column {
        id: buttons
        x: 24
        width: root.width - 48
        y: root.height - height
        Entrance {
            width: parent.width
            height: 56
            delay: 0.78
            distance: 18
            GoldButton {
                objectName: "newRollButton"
                width: parent.width
                text: "New roll"
                icon: "plus"
                onClicked: root.createGroup()
            }
        }
        Item { width: 1; height: 4 }
        Entrance {
            width: parent.width
            height: 44
            delay: 0.86
            distance: 18
            QuietButton {
                objectName: "inviteCodeButton"
                width: parent.width
                text: "I have an invite code"
                color: Theme.muted
                onClicked: root.joinGroup()
            }
        }
        Item { width: 1; height: 16 }
    }
}
