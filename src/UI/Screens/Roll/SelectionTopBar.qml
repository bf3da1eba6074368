import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Roll

// The bar over the roll while photos are selected: clear, how many, select
// all, save and (when any may be deleted) delete.
Item {
    id: root
    property int count: 0
    property int deletableCount: 0
    readonly property string countText: RollTexts.selectionCount(count)

    signal clear()
    signal selectAll()
    signal save()
    signal deleteRequested()

    implicitWidth: 390
    implicitHeight: 4 + 48 + 4 + 1

    Rectangle {
        anchors.fill: parent
        color: Theme.ink
    }
    // The bar takes the taps that land on it.
    MouseArea { anchors.fill: parent }

    Row {
        id: row
        x: 8
        y: 4
        width: root.width - 16
        height: 48

        IconButton {
            objectName: "clearButton"
            icon: "xmark"
            tint: Theme.ivory
            size: 24
            label: "Cancel selection"
            onClicked: root.clear()
        }
        QuorText {
            objectName: "countText"
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 4
            width: row.width - 48 * (root.deletableCount >= 1 ? 4 : 3)
            text: root.countText
            style: Fonts.style("CormorantGaramond-MediumItalic", 22, 26, 0)
            color: Theme.ivory
            elide: Text.ElideRight
        }
        IconButton {
            objectName: "selectAllButton"
            icon: "checkmark.circle"
            tint: Theme.gold
            size: 24
            label: "Select all"
            onClicked: root.selectAll()
        }
        IconButton {
            objectName: "saveButton"
            icon: "arrow.down.to.line"
            tint: Theme.gold
            size: 24
            label: "Save to device"
            onClicked: root.save()
        }
        IconButton {
            objectName: "deleteButton"
            visible: root.deletableCount >= 1
            icon: "trash"
            tint: Theme.gold
            size: 24
            label: "Delete"
            onClicked: root.deleteRequested()
        }
    }
    HairlineRule {
        anchors.bottom: parent.bottom
        width: root.width
    }
}
