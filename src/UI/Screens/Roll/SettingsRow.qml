import QtQuick
import Brelic.Theme
import Brelic.Components

// A settings row as a button: the whole row takes the tap, the label dims
// while pressed.
ButtonBase {
    id: row
    property string icon
    property string title
    property string subtitle
    property string trailing: "chevron.right"
    property bool destructive: false

    accessibleName: title
    hitKind: HitShape.Rectangle
    implicitWidth: 390
    implicitHeight: rowLabel.implicitHeight

    PlainPressStyle {
        objectName: "pressStyle"
        anchors.fill: parent
        pressed: row.down
        SettingsRowLabel {
            id: rowLabel
            objectName: "rowLabel"
            anchors.fill: parent
            icon: row.icon
            title: row.title
            subtitle: row.subtitle
            trailing: row.trailing
            destructive: row.destructive
        }
    }
}
