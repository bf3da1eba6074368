import QtQuick
import Brelic.Shell

// Builds one screen from its module by URL with its properties, or a
// placeholder with the same callbacks while that screen is not built.
Loader {
    id: loader
    required property string url
    required property string title
    property var properties: ({})
    property var placeholderActions: []
    // Pushed screens get a back button on their placeholder.
    property bool pushed: false

    Component.onCompleted: {
        if (ShellLayers.hasResource(loader.url)) {
            loader.setSource(loader.url, loader.properties)
        } else {
            const props = Object.assign({ title: loader.title, actions: loader.placeholderActions, canGoBack: loader.pushed },
                                        loader.properties)
            loader.setSource("PlaceholderScreen.qml", props)
        }
    }
}
