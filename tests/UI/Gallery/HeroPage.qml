import QtQuick
import Brelic.Theme
import Brelic.Components

// The top bar, the QR card and the print stack (after its entry has played).
Rectangle {
    width: 390
    height: 844
    color: Theme.ink
    property int settleMs: 1800

    Column {
        width: parent.width
        spacing: 6
        QuorTopBar {
            width: parent.width
            title: "Members of a roll with a very long name indeed"
            backAction: function() {}
            IconButton { icon: "person.badge.plus"; tint: Theme.gold; size: 20 }
            IconButton { icon: "ellipsis"; tint: Theme.ivory; size: 20 }
        }
        QuorTopBar { width: parent.width; title: "Activity" }
        QuorTopBar {
            width: parent.width
            title: "Members"
            IconButton { icon: "link.badge.plus"; tint: Theme.gold; size: 20 }
        }
        QuorTopBar { width: parent.width; title: "Profile"; backAction: function() {} }
        Item {
            width: parent.width
            height: 230
            QrCode {
                anchors.centerIn: parent
                content: "https://brelic.app/join/K7Q2M9XD"
                size: 170
            }
        }
        PrintStack { width: parent.width; height: 360 }
    }
}
