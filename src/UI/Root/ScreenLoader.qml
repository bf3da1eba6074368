import QtQuick
import Brelic.Shell

// Builds one screen from its module by URL with its properties and passes its
// callbacks on. Loading by URL keeps the shell free of the screen modules,
// which the app links beside it.
Loader {
    id: loader
    required property string url
    property var properties: ({})

    // The screen's callbacks, whichever it has.
    signal back()
    signal openGroup(string groupId)
    signal createGroup()
    signal joinGroup()
    signal openProfile()
    signal openSettings(string groupId)
    signal openMembers(string groupId)
    signal leftGroup()
    signal joined(string groupId)
    signal groupReady(string groupId)
    signal signedOut()

    Connections {
        target: loader.item
        ignoreUnknownSignals: true
        function onBack() { loader.back() }
        function onOpenGroup(groupId) { loader.openGroup(groupId) }
        function onCreateGroup() { loader.createGroup() }
        function onJoinGroup() { loader.joinGroup() }
        function onOpenProfile() { loader.openProfile() }
        function onOpenSettings(groupId) { loader.openSettings(groupId) }
        function onOpenMembers(groupId) { loader.openMembers(groupId) }
        function onLeftGroup() { loader.leftGroup() }
        function onJoined(groupId) { loader.joined(groupId) }
        function onGroupReady(groupId) { loader.groupReady(groupId) }
        function onSignedOut() { loader.signedOut() }
    }

    Component.onCompleted: loader.setSource(loader.url, loader.properties)
}
