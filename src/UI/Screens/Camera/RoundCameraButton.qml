import QtQuick
import Brelic.Theme
import Brelic.Components

// A 52-point round control of the viewfinder's bottom bar: an ink disc with a
// faint ivory ring around a symbol (or a spinner while `busy`).
ButtonBase {
    id: button
    property string symbol
    property bool busy: false

    hitKind: HitShape.Circle
    implicitWidth: 52
    implicitHeight: 52
    width: 52
    height: 52

    PlainPressStyle {
        anchors.fill: parent
        pressed: button.down

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.withOpacity(Theme.ink, 0.55)
            border.width: 1
            border.color: Theme.withOpacity(Theme.ivory, 0.2)
        }
        ActivitySpinner {
            objectName: "spinner"
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: button.busy
            color: Theme.ivory
        }
        SystemSymbol {
            objectName: "glyph"
            anchors.centerIn: parent
            visible: !button.busy
            name: button.symbol
            size: 19
            font.weight: Font.DemiBold
            color: Theme.ivory
        }
    }
}
