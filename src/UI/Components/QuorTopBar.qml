import QtQuick
import Brelic.Theme
import Brelic.Components

// The screen header: an optional back button, the title in the display serif,
// and the screen's own actions at the trailing end, on the ink ground.
Item {
    id: root
    property string title
    // When set (a function), a back button is shown and runs it.
    property var backAction: null
    // How far the ink ground continues above the bar (the status bar's height).
    property real topInset: 0
    default property alias actions: actionsRow.data

    readonly property bool hasBack: typeof backAction === "function"
    // Where the title text starts, from the bar's leading edge.
    readonly property real titleX: row.x + titleText.x + titleText.leftPadding

    implicitWidth: 390
    implicitHeight: row.height + 12

    Rectangle {
        objectName: "ground"
        x: 0
        y: -root.topInset
        width: root.width
        height: root.height + root.topInset
        color: Theme.ink
    }

    Row {
        id: row
        x: 4
        y: 4
        width: root.width - 8
        height: Math.max(leading.height, titleText.implicitHeight, actionsRow.height)

        Item {
            id: leading
            width: root.hasBack ? 48 : 16
            height: root.hasBack ? 48 : 0
            anchors.verticalCenter: parent.verticalCenter
            IconButton {
                objectName: "backButton"
                visible: root.hasBack
                icon: "chevron.left"
                tint: Theme.ivory
                size: 20
                label: "Back"
                action: function() { if (root.hasBack) root.backAction() }
            }
        }
        QuorText {
            id: titleText
            objectName: "title"
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 4
            width: row.width - leading.width - actionsRow.width
            text: root.title
            style: ({ face: "CormorantGaramond-SemiBold", size: 26, lineHeight: 30, tracking: 0 })
            color: Theme.ivory
            maximumLineCount: 1
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
        }
        Row {
            id: actionsRow
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
