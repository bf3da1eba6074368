import QtQuick
import Brelic.Theme
import Brelic.Components

// One settings row: the symbol, the title with an optional subtitle under it,
// and the trailing symbol. Destructive rows draw the symbol and title in the
// error colour.
Item {
    id: label
    property string icon
    property string title
    property string subtitle
    property string trailing
    property bool destructive: false

    readonly property color tint: destructive ? Theme.errorColor : Theme.ivory

    implicitWidth: 390
    implicitHeight: Math.max(iconGlyph.implicitHeight, texts.implicitHeight, trailingGlyph.implicitHeight) + 28

    Item {
        x: 20
        width: 22
        height: label.height
        SystemSymbol {
            id: iconGlyph
            objectName: "rowIcon"
            anchors.centerIn: parent
            name: label.icon
            size: 19
            font.weight: Font.Medium
            color: label.tint
        }
    }

    Column {
        id: texts
        x: 20 + 22 + 18
        width: Math.max(0, trailingGlyph.x - x)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        QuorText {
            objectName: "rowTitle"
            width: parent.width
            wrapMode: Text.Wrap
            text: label.title
            style: Fonts.style("Manrope-SemiBold", 16, 22, 0)
            color: label.tint
        }
        QuorText {
            objectName: "rowSubtitle"
            visible: label.subtitle.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            text: label.subtitle
            style: Fonts.style("Manrope-Regular", 14, 20, 0)
            color: Theme.ivoryMuted
        }
    }

    SystemSymbol {
        id: trailingGlyph
        objectName: "rowTrailing"
        x: label.width - 20 - width
        anchors.verticalCenter: parent.verticalCenter
        name: label.trailing
        size: 16
        font.weight: Font.DemiBold
        color: Theme.ivoryMuted
    }
}
