import QtQuick
import Brelic.Theme
import Brelic.Screens.Roll

// The selection bar with and without delete, the bulk progress lines and the
// bottom bar's ring glyphs.
Rectangle {
    color: Theme.surface

    Column {
        width: parent.width
        spacing: 24
        SelectionTopBar {
            width: parent.width
            count: 3
            deletableCount: 1
        }
        SelectionTopBar {
            width: parent.width
            count: 3
            deletableCount: 0
        }
        Rectangle {
            x: 20
            width: parent.width - 40
            height: bars.height
            color: Theme.ink
            Column {
                id: bars
                width: parent.width
                BulkProgressBar { width: parent.width; action: 0; done: 2; total: 5 }
                BulkProgressBar { width: parent.width; action: 1; done: 0; total: 1 }
                BulkProgressBar { width: parent.width; action: 0; done: 0; total: 0 }
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 40
            RingGlyph { icon: "photo.on.rectangle" }
            RingGlyph { icon: "person.2.fill" }
        }
    }
}
