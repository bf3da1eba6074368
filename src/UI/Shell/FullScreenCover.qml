import QtQuick
import Brelic.Theme
import Brelic.Shell

// A full-screen cover: while `shown`, its content is built and drawn over the
// whole window (in the root view's cover layer, or over the window's content
// where there is no root view), above every screen and under the dialogs.
// Hiding it destroys the content, so the next showing starts afresh.
Item {
    id: cover
    property bool shown: false
    property Component sourceComponent
    readonly property alias item: loader.item

    Item {
        id: frame
        objectName: "fullScreenCover"
        parent: ShellLayers.coverLayer ? ShellLayers.coverLayer : (cover.Window.window ? cover.Window.window.contentItem : cover)
        anchors.fill: parent
        z: 1000
        visible: cover.shown

        Rectangle { anchors.fill: parent; color: Theme.ink }
        MouseArea { anchors.fill: parent } // nothing under a cover takes taps
        Loader {
            id: loader
            anchors.fill: parent
            active: cover.shown
            sourceComponent: cover.sourceComponent
        }
    }
}
