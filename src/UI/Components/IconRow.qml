import QtQuick
import Brelic.Theme
import Brelic.Components

// A button label: an optional symbol, then the text, centred; without a symbol the text alone.
Row {
    id: row
    property string icon
    property real iconSize: 17
    property string text
    property quorTextStyle textStyle
    property color color: Theme.ivory
    property color iconColor: color
    spacing: 10

    SystemSymbol {
        objectName: "rowIcon"
        anchors.verticalCenter: parent.verticalCenter
        visible: row.icon.length > 0
        name: row.icon
        size: row.iconSize
        color: row.iconColor
    }
    QuorText {
        objectName: "rowText"
        anchors.verticalCenter: parent.verticalCenter
        text: row.text
        style: row.textStyle
        color: row.color
    }
}
