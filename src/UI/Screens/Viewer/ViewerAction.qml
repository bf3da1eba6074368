import QtQuick
import Brelic.Theme
import Brelic.Components

// A ringed symbol over a small label.
ButtonBase {
    id: root
    property string icon
    property string label

    accessibleName: label
    width: 64
    implicitWidth: 64
    implicitHeight: column.implicitHeight

    PlainPressStyle {
        anchors.fill: parent
        pressed: root.down
        Column {
            id: column
            width: 64
            spacing: 6
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48
                height: 48
                radius: 24
                color: "transparent"
                border.width: 1
                border.color: Theme.withOpacity(Theme.ivory, 0.2)
                antialiasing: true
                SystemSymbol {
                    anchors.centerIn: parent
                    name: root.icon
                    size: 17
                    font.weight: Font.DemiBold
                    color: Theme.ivory
                }
            }
            Readout {
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.label
                color: Theme.ivoryMuted
            }
        }
    }
}
