import QtQuick
import Brelic.Theme
import Brelic.Components

// The end of what is loaded: asks for older photos whenever it is in view,
// also when it is made there or stays there after a page has come in (the
// view model ignores asks while a page is loading).
RollRow {
    id: row
    readonly property bool inView: list !== null && y + height > list.contentY
                                   && y < list.contentY + list.height
    signal loadOlder()

    function askIfInView() {
        if (inView)
            loadOlder()
    }
    onInViewChanged: askIfInView()
    // Made already in view, or placed there (a page's rows also land above it
    // and move it down).
    Component.onCompleted: askIfInView()
    onYChanged: askIfInView()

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
