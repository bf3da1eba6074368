import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Shell

// A pull-down menu under its anchor; a tap anywhere else or a back press
// closes it (and does nothing else).
Item {
    id: root
    // [{action, label, destructive}]
    property var entries: []
    property Item anchorItem: null
    property bool shown: false

    signal chosen(string action)

    // Where the anchor's bottom-right corner is, taken when the menu opens.
    property point at: Qt.point(width, 0)
    function open() {
        if (anchorItem)
            at = anchorItem.mapToItem(root, anchorItem.width, anchorItem.height)
        shown = true
    }
    function close() { shown = false }
    onShownChanged: shown ? FrontLayers.add(root) : FrontLayers.remove(root)

    anchors.fill: parent
    visible: shown
    z: 100

    MouseArea {
        objectName: "menuCatcher"
        anchors.fill: parent
        onClicked: root.close()
    }

    Rectangle {
        id: card
        objectName: "menuCard"
        width: 220
        height: list.height + 12
        x: Math.max(8, Math.min(root.width - width - 8, root.at.x - width))
        y: root.at.y + 4
        radius: 14
        color: Theme.raised
        border.width: 1
        border.color: Theme.outlineVariant
        MouseArea { anchors.fill: parent }
        Column {
            id: list
            y: 6
            width: parent.width
            // Entries stay in place while the same number is shown, so a
            // tap is not lost to a list drawn afresh.
            Repeater {
                model: root.entries.length
                delegate: ButtonBase {
                    id: entry
                    required property int index
                    readonly property var modelData: root.entries[index]
                    objectName: "menu_" + modelData.action
                    accessibleName: modelData.label
                    width: list.width
                    height: 44
                    onClicked: {
                        root.close()
                        root.chosen(entry.modelData.action)
                    }
                    Rectangle {
                        anchors.fill: parent
                        color: entry.down ? Theme.withOpacity(Theme.ivory, 0.08) : "transparent"
                    }
                    QuorText {
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 32
                        text: entry.modelData.label
                        style: Fonts.style("Manrope-Regular", 16, 24, 0)
                        color: entry.modelData.destructive ? Theme.errorColor : Theme.ivory
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
