import QtQuick
import Brelic.Theme
import Brelic.Components

// The end of what is loaded: asks for older photos each time it comes into view.
RollRow {
    id: row
    readonly property bool inView: list !== null && y + height > list.contentY
                                   && y < list.contentY + list.height
    signal loadOlder()
    onInViewChanged: if (inView) row.loadOlder()

    Item {
        objectName: "loadingMore"
        width: row.width
        height: 24 + 24 + 24
        GoldRing {
            anchors.centerIn: parent
            progress: null
            size: 24
            lineWidth: 2
            track: Theme.withOpacity(Theme.ivory, 0.2)
        }
    }
}
