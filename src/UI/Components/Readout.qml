import QtQuick
import Brelic.Theme
import Brelic.Components

// A one-line, upper-case, monospaced label, cut at the end when too long.
Item {
    id: root
    property string text
    property color color: Theme.ivoryMuted
    property int alignment: Text.AlignLeft
    readonly property string shownText: label.text
    readonly property bool truncated: label.truncated

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    QuorText {
        id: label
        width: root.width
        anchors.verticalCenter: parent.verticalCenter
        text: root.text.toUpperCase()
        style: Fonts.style("JetBrainsMono-Medium", 10, 12, 0.9)
        color: root.color
        horizontalAlignment: root.alignment
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
    }
}
