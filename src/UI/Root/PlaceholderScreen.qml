import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Shell

// Stands in for a screen that is not built yet, with the callbacks the shell
// gives that screen: each one shows as a button (only those `actions` names).
Rectangle {
    id: page
    property string title
    property string groupId
    property string initialCode
    property bool cameraFirst: false
    property bool canGoBack: false
    // Each: { label, signal, argument? } where signal is one of the names below.
    property var actions: []
    property Overlays overlays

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

    color: Theme.ink
    objectName: "placeholder_" + title

    QuorTopBar {
        id: bar
        width: parent.width
        title: page.title
        backAction: page.canGoBack ? function() { page.back() } : null
    }
    Column {
        anchors.top: bar.bottom
        anchors.topMargin: 24
        x: 24
        width: parent.width - 48
        spacing: 12
        QuorText {
            width: parent.width
            wrapMode: Text.Wrap
            text: page.groupId !== "" ? "Roll " + page.groupId : (page.initialCode !== "" ? "Code " + page.initialCode : "")
            visible: text !== ""
            style: Fonts.style("JetBrainsMono-Medium", 12, 16, 0.5)
            color: Theme.muted
        }
        QuorText {
            width: parent.width
            wrapMode: Text.Wrap
            text: "This screen is on its way."
            style: Fonts.style("Manrope-Regular", 14, 20, 0)
            color: Theme.ivoryMuted
        }
        Repeater {
            model: page.actions
            delegate: HairlineButton {
                required property var modelData
                width: parent ? parent.width : 0
                objectName: "action_" + modelData.signal
                text: modelData.label
                onClicked: {
                    const arg = modelData.argument !== undefined ? modelData.argument : page.groupId
                    switch (modelData.signal) {
                    case "openGroup": page.openGroup(arg); break
                    case "createGroup": page.createGroup(); break
                    case "joinGroup": page.joinGroup(); break
                    case "openProfile": page.openProfile(); break
                    case "openSettings": page.openSettings(arg); break
                    case "openMembers": page.openMembers(arg); break
                    case "leftGroup": page.leftGroup(); break
                    case "joined": page.joined(arg); break
                    case "groupReady": page.groupReady(arg); break
                    case "signedOut": page.signedOut(); break
                    }
                }
            }
        }
    }
}
