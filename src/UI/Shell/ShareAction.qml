import QtQuick
import Brelic.Theme
import Brelic.Components

// One action of the share sheet: a round icon over a short label.
ButtonBase {
    id: root
    property string icon
    property string text
    accessibleName: text
    implicitWidth: 76
    implicitHeight: 76

    PlainPressStyle {
        anchors.fill: parent
        pressed: root.down
        Column {
            anchors.centerIn: parent
            spacing: 6
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48; height: 48; radius: 24
                color: Theme.raised
                SystemSymbol { anchors.centerIn: parent; name: root.icon; size: 22; color: Theme.ivory }
            }
            QuorText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.text
                style: Fonts.style("Manrope-Regular", 12, 16, 0)
                color: Theme.ivoryMuted
            }
        }
    }
}
