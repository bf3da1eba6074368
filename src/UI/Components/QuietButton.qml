import QtQuick
import Brelic.Theme
import Brelic.Components

// A low-key full-width text action.
ButtonBase {
    id: root
    property string text
    property color color: Theme.ivoryMuted

    accessibleName: text
    implicitWidth: 320
    implicitHeight: 44
    opacity: isEnabled ? 1 : 0.5

    PressDimStyle {
        objectName: "pressStyle"
        anchors.fill: parent
        pressed: root.down
        QuorText {
            anchors.centerIn: parent
            text: root.text
            style: Fonts.style("Manrope-Regular", 13, 18, 0)
            color: root.color
        }
    }
}
