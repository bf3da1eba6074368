import QtQuick
import Brelic.Theme
import Brelic.Components

// A compact gold capsule that hugs its label: 24 points either side, exactly 40 high.
ButtonBase {
    id: root
    property string text
    property string icon

    accessibleName: text
    implicitWidth: row.implicitWidth + 48
    implicitHeight: 40
    height: 40
    opacity: isEnabled ? 1 : 0.5

    PressDimStyle {
        objectName: "pressStyle"
        anchors.fill: parent
        pressed: root.down
        ContinuousShape {
            anchors.fill: parent
            fillColor: Theme.gold
        }
        IconRow {
            id: row
            objectName: "label"
            anchors.centerIn: parent
            icon: root.icon
            iconSize: 15
            text: root.text
            textStyle: Fonts.style("Manrope-Bold", 16, 20, 0.1)
            color: Theme.onGold
            spacing: 8
        }
    }
}
