import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Shell
import Brelic.Screens.Profile

// The "You" tab: who the others see, the notification switches, the guest
// upgrade, sign-out and account deletion.
Item {
    id: root
    required property Overlays overlays

    signal signedOut()

    ProfileViewModel { id: viewModel; objectName: "viewModel" }

    PhotoPicker {
        id: picker
        multiple: false
        onPicked: (urls) => viewModel.onPhotoPicked(urls)
    }

    readonly property quorTextStyle creditStyle: Fonts.style("Manrope-Regular", 13, 18, 0)

    readonly property bool hasLeft: viewModel.state.signedOut
    onHasLeftChanged: if (hasLeft) root.signedOut()

    // The drafts of the open dialog; a new dialog starts from a new one.
    property NameDraft nameDraft: null
    property GuestDraft guestDraft: null
    Component { id: nameDraftMaker; NameDraft {} }
    Component { id: guestDraftMaker; GuestDraft {} }
    Component { id: nameContent; NameField { draft: root.nameDraft } }
    Component { id: guestContent; GuestFields { draft: root.guestDraft } }

    function editName(current) {
        const draft = nameDraftMaker.createObject(root, { name: current })
        if (nameDraft)
            nameDraft.destroy()
        nameDraft = draft
        const vm = viewModel
        const overlays = root.overlays
        overlays.showDialog({
            owner: root,
            title: "Your name",
            content: nameContent,
            confirm: {
                label: "Save",
                enabled: function() { return draft.canSave },
                perform: function() {
                    const name = draft.name
                    overlays.closeDialog()
                    vm.updateName(name)
                }
            },
            dismiss: { label: "Cancel", perform: function() { overlays.closeDialog() } }
        })
    }

    function upgradeGuest() {
        const draft = guestDraftMaker.createObject(root)
        if (guestDraft)
            guestDraft.destroy()
        guestDraft = draft
        const vm = viewModel
        const overlays = root.overlays
        overlays.showDialog({
            owner: root,
            title: "Save your account",
            message: "Your rolls and photos stay exactly as they are.",
            content: guestContent,
            confirm: {
                label: "Save account",
                enabled: function() { return draft.canSubmit },
                perform: function() {
                    const name = draft.name
                    const email = draft.email
                    const password = draft.password
                    overlays.closeDialog()
                    vm.convertGuestToAccount(name, email, password)
                }
            },
            dismiss: { label: "Not now", perform: function() { overlays.closeDialog() } }
        })
    }

    function confirmDeletion() {
        const vm = viewModel
        overlays.confirmDialog("Delete your account?",
                               "Your profile is deleted and you're removed from your rolls. Photos you've already shared stay with those rolls.",
                               "Delete account", "Cancel",
                               function() { vm.deleteAccount() }, root)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.ink
    }

    QuorTopBar {
        id: topBar
        width: parent.width
        title: "You"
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
                    x: 16
                    y: 16
                    width: parent.width - 32
                    message: viewModel.state.errorMessage
                    actionLabel: "Dismiss"
                    action: function() { viewModel.dismissError() }
                }
            }

            ProfileHeader {
                objectName: "header"
                width: parent.width
                profile: viewModel.state
                onPickPhoto: picker.open()
                onEditName: root.editName(viewModel.state.name)
            }

            Column {
                objectName: "guestBlock"
                visible: viewModel.state.isGuest
                width: parent.width
                GoldButton {
                    objectName: "saveAccountButton"
                    x: 20
                    width: parent.width - 40
                    text: "Save your account"
                    action: function() { root.upgradeGuest() }
                }
                Item { width: 1; height: 8 }
                QuorText {
                    x: 24
                    width: parent.width - 48
                    wrapMode: Text.Wrap
                    text: "You're signed in as a guest. Add an email so you don't lose your rolls if you change phones."
                    style: Fonts.style("Manrope-Regular", 13, 18, 0)
                    color: Theme.ivoryMuted
                }
                Item { width: 1; height: 8 }
            }

            Item {
                width: parent.width
                height: 33
                HairlineRule { x: 20; y: 16; width: parent.width - 40 }
            }

            Item { width: 1; height: 6 }
            Readout {
                x: 20
                width: parent.width - 40
                text: "Notifications"
                color: Theme.gold
            }
            Item { width: 1; height: 6 }

            PrefSwitch {
                objectName: "newPhotosSwitch"
                width: parent.width
                label: "New photos"
                subtitle: "When friends add photos to your rolls"
                checked: viewModel.state.newPhotos
                onToggled: (value) => viewModel.setSwitch("newPhotos", value)
            }
            PrefSwitch {
                objectName: "reactionsSwitch"
                width: parent.width
                label: "Reactions"
                subtitle: "When someone reacts to your photo"
                checked: viewModel.state.reactions
                onToggled: (value) => viewModel.setSwitch("reactions", value)
            }
            PrefSwitch {
                objectName: "memberJoinedSwitch"
                width: parent.width
                label: "People joining"
                subtitle: "When someone new joins a roll"
                checked: viewModel.state.memberJoined
                onToggled: (value) => viewModel.setSwitch("memberJoined", value)
            }

            Item {
                width: parent.width
                height: 33
                HairlineRule { x: 20; y: 16; width: parent.width - 40 }
            }

            TextButton {
                objectName: "signOutButton"
                x: 12
                width: parent.width - 24
                text: "Sign out"
                color: Theme.gold
                action: function() { viewModel.signOut() }
            }
            TextButton {
                objectName: "deleteButton"
                x: 12
                width: parent.width - 24
                text: "Delete account"
                color: Theme.errorColor
                action: function() { root.confirmDeletion() }
            }

            Item { width: 1; height: 28 }
            // The heart in the colour emoji face: the text face has no heart,
            // and the fallback Qt picks for it draws a plain one.
            Row {
                objectName: "credit"
                anchors.horizontalCenter: parent.horizontalCenter
                QuorText {
                    id: madeWith
                    text: "Made with "
                    style: root.creditStyle
                    color: Theme.muted
                }
                Text {
                    objectName: "creditHeart"
                    anchors.baseline: madeWith.baseline
                    text: "\u2764\uFE0F"
                    textFormat: Text.PlainText
                    font.family: "Noto Color Emoji"
                    font.pixelSize: root.creditStyle.size
                }
                QuorText {
                    anchors.baseline: madeWith.baseline
                    text: " by the Brelic team"
                    style: root.creditStyle
                    color: Theme.muted
                }
            }
            Item { width: 1; height: 40 }
        }
    }
    QuorScrollIndicator { objectName: "scrollIndicator"; flickable: scroller }
}
