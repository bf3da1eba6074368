import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Shell
import Brelic.Screens.Roll

// One roll's settings: every member sees the members, the invite code while
// it works and leaving; admins also change the cover, the name and the
// description, make a new code, turn invites off and delete the roll.
Item {
    id: root
    required property Overlays overlays
    required property string groupId

    signal back()
    signal openMembers(string groupId)
    signal leftGroup()

    GroupSettingsViewModel {
        id: viewModel
        objectName: "viewModel"
        groupId: root.groupId
    }

    PhotoPicker {
        id: picker
        multiple: false
        onPicked: (urls) => viewModel.onCoverPicked(urls)
    }

    // Leaves only once a leave or a delete has gone through.
    readonly property bool finished: viewModel.state.finished
    onFinishedChanged: if (finished) root.leftGroup()

    // The draft of the open edit dialog; each dialog starts from a new one.
    property GroupDraft draft: null
    Component { id: draftMaker; GroupDraft {} }
    Component { id: draftContent; GroupDraftFields { draft: root.draft } }

    function editDetails() {
        const draft = draftMaker.createObject(root, {
            name: viewModel.state.groupName,
            description: viewModel.state.groupDescription
        })
        if (root.draft)
            root.draft.destroy()
        root.draft = draft
        const vm = viewModel
        const overlays = root.overlays
        overlays.showDialog({
            owner: root,
            title: "Edit roll",
            content: draftContent,
            confirm: {
                label: "Save",
                enabled: function() { return draft.canSave },
                perform: function() {
                    overlays.closeDialog()
                    vm.rename(draft.name)
                    vm.updateDescription(draft.description)
                }
            },
            dismiss: { label: "Cancel", perform: function() { overlays.closeDialog() } }
        })
    }

    function confirmLeave() {
        const vm = viewModel
        overlays.confirmDialog("Leave this roll?",
                               "You'll lose access to its photos. Photos you uploaded stay with the roll for everyone else.",
                               "Leave", "Cancel",
                               function() { vm.leaveGroup() }, root)
    }

    function confirmDelete() {
        const vm = viewModel
        overlays.confirmDialog(viewModel.state.deleteTitle, viewModel.state.deleteMessage,
                               "Delete everything", "Cancel",
                               function() { vm.deleteGroup() }, root)
    }

    // The code goes on the pasteboard, the link into the share sheet.
    function shareInvite() {
        const code = viewModel.state.inviteCode
        Pasteboard.setText(code)
        Sharing.shareInvite(viewModel.state.groupName, code, Sharing.joinLink(code))
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.ink
    }

    QuorTopBar {
        id: topBar
        width: parent.width
        title: "Roll settings"
        backAction: function() { root.back() }
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.top: topBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentWidth: width
        contentHeight: body.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            width: scroller.width

            Item {
                objectName: "errorCard"
                visible: viewModel.state.hasError
                width: parent.width
                height: visible ? errorBox.height + 32 : 0
                InlineError {
                    id: errorBox
                    objectName: "errorBox"
                    x: 16
                    y: 16
                    width: parent.width - 32
                    message: viewModel.state.errorMessage
                    actionLabel: "Dismiss"
                    action: function() { viewModel.clearError() }
                }
            }

            SettingsRow {
                objectName: "membersRow"
                width: parent.width
                icon: "person.2.fill"
                title: "Members"
                subtitle: viewModel.state.membersSubtitle
                action: function() { root.openMembers(viewModel.groupId) }
            }

            SettingsRow {
                objectName: "inviteRow"
                visible: viewModel.state.showsInvite
                width: parent.width
                icon: "link"
                title: "Invite code"
                subtitle: viewModel.state.inviteCode
                trailing: "doc.on.doc"
                action: function() { root.shareInvite() }
            }

            Column {
                objectName: "adminBlock"
                visible: viewModel.state.isAdmin
                width: parent.width

                SettingsDivider { objectName: "adminDivider"; width: parent.width }
                SettingsRow {
                    objectName: "coverRow"
                    width: parent.width
                    icon: "photo"
                    title: "Change cover photo"
                    action: function() { picker.open() }
                }
                SettingsRow {
                    objectName: "detailsRow"
                    width: parent.width
                    icon: "arrow.clockwise"
                    title: "Name and description"
                    subtitle: viewModel.state.groupName
                    action: function() { root.editDetails() }
                }
                SettingsRow {
                    objectName: "newCodeRow"
                    width: parent.width
                    icon: "arrow.clockwise"
                    title: "Generate a new code"
                    subtitle: "The old link stops working immediately"
                    action: function() { viewModel.regenerateInvite() }
                }
                SettingsRow {
                    objectName: "revokeRow"
                    visible: viewModel.state.showsInvite
                    width: parent.width
                    icon: "link.badge.plus"
                    title: "Turn off invites"
                    subtitle: "Nobody new can join until you make a new code"
                    action: function() { viewModel.revokeInvite() }
                }
            }

            SettingsDivider { objectName: "leaveDivider"; width: parent.width }

            SettingsRow {
                objectName: "leaveRow"
                width: parent.width
                icon: "rectangle.portrait.and.arrow.right"
                title: "Leave roll"
                destructive: true
                action: function() { root.confirmLeave() }
            }

            SettingsRow {
                objectName: "deleteRow"
                visible: viewModel.state.isAdmin
                width: parent.width
                icon: "trash.fill"
                title: "Delete roll"
                subtitle: "Removes every photo for everyone"
                destructive: true
                action: function() { root.confirmDelete() }
            }

            Item { width: 1; height: 40 }
        }
    }
}
