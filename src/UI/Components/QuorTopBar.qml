import QtQuick
import Brelic.Theme
import Brelic.Components

// The screen header: an optional back button, the title in the display serif,
// and the screen's own actions at the trailing end, on the ink ground.
// Laid out by hand: the 16-point leading space has no height, and a Row would skip it.
Item {
    id: root
    property string title
    // When set (a function), a back button is shown and runs it.
    property var backAction: null
    // How far the ink ground continues above the bar (the status bar's height).
    property real topInset: 0
    default property alias actions: actionsRow.data

    readonly property bool hasBack: typeof backAction === "function"
    readonly property real leadingWidth: hasBack ? 48 : 16
    readonly property real contentHeight: Math.max(hasBack ? 48 : 0, titleText.implicitHeight, actionsRow.height)

    implicitWidth: 390
    implicitHeight: contentHeight + 4 + 8

    Rectangle {
        objectName: "ground"
        x: 0
        y: -root.topInset
        width: root.width
        height: root.height + root.topInset
        color: Theme.ink
    }

    IconButton {
        id: backButton
        objectName: "backButton"
        visible: root.hasBack
        x: 4
        y: 4 + (root.contentHeight - height) / 2
        icon: "chevron.left"
        tint: Theme.ivory
        size: 20
        label: "Back"
        action: function() { if (root.hasBack) root.backAction() }
        doubleClickIsOnePress: true
    }
    QuorText {
        id: titleText
        objectName: "title"
        x: 4 + root.leadingWidth
        y: 4 + (root.contentHeight - height) / 2
        leftPadding: 4
        width: Math.max(0, root.width - 4 - root.leadingWidth - actionsRow.width - 4)
        text: root.title
        style: Fonts.style("CormorantGaramond-SemiBold", 26, 30, 0)
        color: Theme.ivory
        maximumLineCount: 1
        elide: Text.ElideRight
        wrapMode: Text.NoWrap
    }
    Row {
        id: actionsRow
        objectName: "actions"
        x: root.width - 4 - width
        y: 4 + (root.contentHeight - height) / 2
    }
}
