import QtQuick
import Brelic.Theme
import Brelic.Components

// A circular 48 x 48 symbol button; the glyph is 0.8 x size and the press disc
// takes the icon's own tint.
ButtonBase {
    id: root
    property string icon
    property color tint: Theme.ivory
    property real size: 24
    property string label

    accessibleName: label.length > 0 ? label : icon
    hitKind: HitShape.Circle
    implicitWidth: 48
    implicitHeight: 48
    width: 48
    height: 48

    RippleButtonStyle {
        objectName: "pressStyle"
        anchors.fill: parent
        pressed: root.down
        color: root.tint
        SystemSymbol {
            objectName: "glyph"
            anchors.centerIn: parent
            name: root.icon
            size: 0.8 * root.size
            color: root.tint
        }
    }
}
