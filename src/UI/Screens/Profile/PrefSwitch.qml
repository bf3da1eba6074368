import QtQuick
import Brelic.Theme
import Brelic.Components

// One notification switch: title, explanation and the switch. The whole row
// toggles; it shows the stored value and flips only when that changes.
Item {
    id: row
    property string label
    property string subtitle
    property bool checked: false

    signal toggled(bool value)

    implicitWidth: 390
    implicitHeight: Math.max(texts.implicitHeight, track.height) + 20

    Column {
        id: texts
        x: 20
        width: row.width - 40 - track.width - 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        QuorText {
            width: parent.width
            text: row.label
            style: Fonts.style("Manrope-Regular", 16, 24, 0)
            color: Theme.ivory
        }
        QuorText {
            width: parent.width
            wrapMode: Text.Wrap
            text: row.subtitle
            style: Fonts.style("Manrope-Regular", 13, 18, 0)
            color: Theme.ivoryMuted
        }
    }

    Rectangle {
        id: track
        objectName: "switchTrack"
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        width: 51
        height: 31
        radius: height / 2
        color: row.checked ? Theme.gold : Theme.withOpacity(Theme.ivoryMuted, 0.3)
        Rectangle {
            x: row.checked ? parent.width - width - 2 : 2
            anchors.verticalCenter: parent.verticalCenter
            width: 27
            height: 27
            radius: width / 2
            color: Theme.ivory
        }
    }

    MouseArea {
        objectName: "switchArea"
        anchors.fill: parent
        onClicked: row.toggled(!row.checked)
    }
}
