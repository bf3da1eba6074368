import QtQuick
import Brelic.Theme
import Brelic.Components

// A selectable capsule: gold-filled when selected, a thin gold border otherwise;
// both draw the same fill and border shapes so the size never changes.
ButtonBase {
    id: root
    property string text
    property bool selected: false
    property string icon

    accessibleName: text
    implicitWidth: row.implicitWidth + 32
    implicitHeight: 36
    height: 36

    PressDimStyle {
        objectName: "pressStyle"
        anchors.fill: parent
        pressed: root.down
        ContinuousShape {
            objectName: "chipShape"
            anchors.fill: parent
            fillColor: root.selected ? Theme.gold : Theme.clear
            strokeColor: root.selected ? Theme.clear : Theme.withOpacity(Theme.gold, 0.5)
            strokeWidth: 1
        }
        IconRow {
            id: row
            anchors.centerIn: parent
            spacing: 6
            icon: root.icon
            iconSize: 13
            text: root.text
            textStyle: Fonts.style("Manrope-SemiBold", 14, 20, 0)
            color: root.selected ? Theme.onGold : Theme.ivory
            iconColor: root.selected ? Theme.onGold : Theme.gold
        }
    }
}
