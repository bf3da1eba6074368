import QtQuick
import Brelic.Theme
import Brelic.Components

// The secondary full-width action: a thin gold capsule border.
ButtonBase {
    id: root
    property string text
    property string icon

    accessibleName: text
    implicitWidth: 320
    implicitHeight: 56
    opacity: isEnabled ? 1 : 0.5

    PressDimStyle {
        objectName: "pressStyle"
        anchors.fill: parent
        pressed: root.down

        IconRow {
            anchors.centerIn: parent
            icon: root.icon
            iconSize: 17
            text: root.text
            textStyle: Fonts.style("Manrope-SemiBold", 16, 22, 0)
            color: Theme.ivory
            spacing: 10
        }
        ContinuousShape {
            objectName: "border"
            anchors.fill: parent
            strokeColor: Theme.outline
            strokeWidth: 1
        }
    }
}
