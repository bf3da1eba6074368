import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Shell
import Brelic.Screens.Members

// The members of one roll: the invite while it is active, then one row each.
Item {
    id: root
    required property Overlays overlays
    required property string groupId

    signal back()

    MembersViewModel {
        id: viewModel
        objectName: "viewModel"
        groupId: root.groupId
    }

    function confirmRemoval(uid, name) {
        const vm = viewModel
        overlays.confirmDialog("Remove " + name + "?",
                               "They'll lose access to this roll's photos. Photos they already uploaded stay in the roll.",
                               "Remove", "Cancel",
                               function() { vm.removeMember(uid) }, root)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.ink
    }

    QuorTopBar {
        id: topBar
        width: parent.width
        title: "Members"
        backAction: function() { root.back() }
    }

    ListView {
        id: list
        objectName: "memberList"
        anchors.top: topBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: viewModel.members
        footer: Item { width: 1; height: 32 }

        header: Column {
            width: list.width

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

            Column {
                objectName: "inviteBlock"
                visible: viewModel.state.showsInvite
                width: parent.width
                readonly property string link: visible ? Sharing.joinLink(viewModel.state.inviteCode) : ""

                Item { width: 1; height: 16 }
                QrCode {
                    anchors.horizontalCenter: parent.horizontalCenter
                    content: parent.link
                    size: 180
                }
                Item { width: 1; height: 10 }
                QuorText {
                    objectName: "inviteCode"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: viewModel.state.inviteCode
                    style: Fonts.style("CormorantGaramond-MediumItalic", 22, 26, 0)
                    color: Theme.gold
                }
                QuorText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Scan this, or type the code"
                    style: Fonts.style("Manrope-Regular", 13, 18, 0)
                    color: Theme.ivoryMuted
                }
                Item { width: 1; height: 12 }
                HairlineButton {
                    objectName: "inviteButton"
                    x: 20
                    width: parent.width - 40
                    text: "Invite friends · " + viewModel.state.inviteCode
                    icon: "person.badge.plus"
                    action: function() {
                        Sharing.shareInvite(viewModel.state.groupName, viewModel.state.inviteCode,
                                            Sharing.joinLink(viewModel.state.inviteCode))
                    }
                }
                Item { width: 1; height: 12 }
            }
        }

        delegate: MemberRow {
            required uid
            required name
            required displayName
            required photoUrl
            required isAdmin
            required photoCountText
            required canManage
            objectName: "memberRow_" + uid
            width: list.width
            onRemoveRequested: root.confirmRemoval(uid, name)
        }
    }
    QuorScrollIndicator { objectName: "scrollIndicator"; flickable: list }
}
