import QtQuick

// Interim cover: the content over the whole window while shown.
Item {
    id: cover
    property bool shown: false
    property Component sourceComponent
    Loader {
        parent: cover.Window.contentItem ? cover.Window.contentItem : cover
        anchors.fill: parent
        z: 1000
        active: cover.shown
        sourceComponent: cover.sourceComponent
    }
}
