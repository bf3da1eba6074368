import QtQuick
import Brelic.Theme
import Brelic.Components

// One reaction: its glyph and count on a capsule, gold when it is the person's own.
ButtonBase {
    id: root
    property string glyph
    property string countText
    property bool showsCount: false
    property bool mine: false

    implicitWidth: row.implicitWidth + 22
    implicitHeight: row.implicitHeight + 14
    width: implicitWidth
    height: implicitHeight

    PlainPressStyle {
        anchors.fill: parent
        pressed: root.down
        Rectangle {
            objectName: "capsule"
            anchors.fill: parent
            radius: height / 2
            color: root.mine ? Theme.withOpacity(Theme.gold, 0.22) : Theme.withOpacity(Theme.ink, 0.55)
            border.width: 1
            border.color: root.mine ? Theme.gold : Theme.withOpacity(Theme.ivory, 0.15)
            antialiasing: true
        }
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 5
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.glyph
                textFormat: Text.PlainText
                // The colour face: the default fallback draws some of them in black outline.
                font.family: "Noto Color Emoji"
                font.pixelSize: 14
                // One line box for every glyph: the heart's sequence would
                // otherwise make its chip taller than the others.
                height: 18
                verticalAlignment: Text.AlignVCenter
            }
            Readout {
                objectName: "count"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.showsCount
                width: visible ? implicitWidth : 0
                text: root.countText
                color: root.mine ? Theme.gold : Theme.ivory
            }
        }
    }
}
