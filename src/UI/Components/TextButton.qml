import QtQuick
import Brelic.Theme
import Brelic.Components

// A compact text action in a caller-given style; 12 points either side, at least 40 high.
ButtonBase {
    id: root
    property string text
    property color color: Theme.gold
    property quorTextStyle style: Fonts.style("Manrope-Bold", 16, 20, 0.1)

    accessibleName: text
    implicitWidth: label.implicitWidth + 24
    implicitHeight: Math.max(40, label.implicitHeight)
    opacity: isEnabled ? 1 : 0.38

    PressDimStyle {
        objectName: "pressStyle"
        anchors.fill: parent
        pressed: root.down
        QuorText {
            id: label
            anchors.centerIn: parent
            text: root.text
            style: root.style
            color: root.color
        }
    }
}
