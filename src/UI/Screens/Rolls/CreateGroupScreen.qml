import QtQuick
import Qt5Compat.GraphicalEffects
import Brelic.Theme
import Brelic.Components
import Brelic.Shell
import Brelic.Screens.Rolls

// "New roll": cover, name and description, then the ready dialog with the invite.
Item {
    id: root
    required property Overlays overlays

    signal back()
    signal groupReady(string groupId)

    CreateGroupViewModel { id: viewModel; objectName: "viewModel" }

    PhotoPicker {
        id: picker
        multiple: false
        onPicked: (urls) => viewModel.onCoverSelected(urls)
    }

    // The one-shot outcome: a new roll raises the ready dialog once.
    readonly property string createdId: viewModel.state.createdId
    onCreatedIdChanged: if (createdId.length > 0) showReady()

    // What the open ready dialog shows.
    property string readyName
    property string readyCode
    property string readyLink

    function showReady() {
        const id = viewModel.state.createdId
        const name = viewModel.state.createdName
        const code = viewModel.state.createdInviteCode
        const link = Sharing.joinLink(code)
        readyName = name
        readyCode = code
        readyLink = link
        const overlays = root.overlays
        const screen = root
        function leave() {
            overlays.closeDialog()
            screen.groupReady(id)
        }
        overlays.showDialog({
            owner: root,
            title: "\"" + name + "\" is ready",
            content: readyContent,
            confirm: {
                label: "Invite friends",
                filled: true,
                icon: "square.and.arrow.up",
                perform: function() { Sharing.shareInvite(name, code, link) }
            },
            dismiss: { label: "Later", perform: leave },
            onDismissRequest: leave
        })
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.ink
    }

    QuorTopBar {
        id: topBar
        width: parent.width
        title: "New roll"
        backAction: function() { root.back() }
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.top: topBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentWidth: width
        contentHeight: form.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        onMovementStarted: forceActiveFocus()

        Column {
            id: form
            x: 20
            width: scroller.width - 40

            // The cover card: the picked photo, or an invitation to pick one.
            Item {
                id: coverCard
                objectName: "coverCard"
                width: parent.width
                height: Math.round(width * 9 / 16)

                PlainPressStyle {
                    anchors.fill: parent
                    pressed: coverTap.pressed && coverTap.containsPress

                    Item {
                        id: coverContent
                        anchors.fill: parent
                        layer.enabled: true
                        layer.effect: OpacityMask {
                            maskSource: ContinuousShape {
                                width: coverContent.width
                                height: coverContent.height
                                radius: 18
                                fillColor: "black"
                            }
                        }
                        Rectangle {
                            anchors.fill: parent
                            color: Theme.raised
                        }
                        LocalImage {
                            objectName: "coverImage"
                            anchors.fill: parent
                            visible: viewModel.state.hasCover
                            url: viewModel.state.coverUrl
                            contentMode: ContentMode.Fill
                            downsample: 800
                        }
                        Column {
                            objectName: "coverPlaceholder"
                            visible: !viewModel.state.hasCover
                            anchors.centerIn: parent
                            width: parent.width - 32
                            spacing: 6
                            SystemSymbol {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: "photo.badge.plus"
                                size: 26
                                color: Theme.ivoryMuted
                            }
                            QuorText {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: "Add a cover photo"
                                style: Fonts.style("Manrope-Regular", 14, 20, 0)
                                color: Theme.ivoryMuted
                            }
                            QuorText {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                text: "Optional — the first photo works too"
                                style: Fonts.style("Manrope-Regular", 13, 18, 0)
                                color: Theme.ivoryMuted
                            }
                        }
                    }
                    ContinuousShape {
                        anchors.fill: parent
                        radius: 18
                        strokeColor: Theme.withOpacity(Theme.gold, 0.35)
                        strokeWidth: 1
                    }
                }
                MouseArea {
                    id: coverTap
                    objectName: "coverTap"
                    anchors.fill: parent
                    onClicked: picker.open()
                }
            }

            Item { width: 1; height: 24 }

            QuorTextField {
                id: nameField
                objectName: "nameField"
                width: parent.width
                label: "Roll name"
                text: viewModel.state.name
                placeholder: "Goa Trip 2026"
                capitalization: "words"
                submitLabel: "done"
                singleLine: true
                cornerRadius: 12
                textStyle: Fonts.style("Manrope-Regular", 16, 24, 0)
                textColor: Theme.ivory
                chipBackground: Theme.ink
                supportingText: viewModel.state.nameSupportingText
                onEdited: (text) => viewModel.setName(text)
            }

            Item { width: 1; height: 12 }

            QuorTextField {
                id: descriptionField
                objectName: "descriptionField"
                width: parent.width
                label: "Description"
                text: viewModel.state.description
                placeholder: "Optional"
                capitalization: "sentences"
                submitLabel: "done"
                singleLine: false
                minLines: 2
                maxLines: 4
                cornerRadius: 12
                textStyle: Fonts.style("Manrope-Regular", 16, 24, 0)
                textColor: Theme.ivory
                chipBackground: Theme.ink
                supportingText: viewModel.state.descriptionCounter
                onEdited: (text) => viewModel.setDescription(text)
            }

            Item { width: 1; height: 12; visible: viewModel.state.hasError }
            InlineError {
                objectName: "error"
                visible: viewModel.state.hasError
                width: parent.width
                message: viewModel.state.errorMessage
            }

            Item { width: 1; height: 28 }

            GoldButton {
                objectName: "createButton"
                width: parent.width
                text: "Create roll"
                isEnabled: viewModel.state.canSubmit
                loading: viewModel.state.isCreating
                action: function() { viewModel.create() }
            }

            Item { width: 1; height: 32 }
        }
    }
    QuorScrollIndicator { objectName: "scrollIndicator"; flickable: scroller }

    Component {
        id: readyContent
        Column {
            objectName: "readyContent"
            width: parent ? parent.width : 292
            spacing: 16
            QuorText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Hold this up and your friends can scan it, or send them the code."
                style: Fonts.style("Manrope-Regular", 14, 20, 0)
                color: Theme.ivoryMuted
            }
            QrCode {
                objectName: "readyQr"
                anchors.horizontalCenter: parent.horizontalCenter
                content: root.readyLink
                size: 170
            }
            ButtonBase {
                id: chip
                objectName: "codeChip"
                anchors.horizontalCenter: parent.horizontalCenter
                implicitWidth: chipRow.implicitWidth + 56
                implicitHeight: chipRow.implicitHeight + 32
                width: implicitWidth
                height: implicitHeight
                accessibleName: root.readyCode
                action: function() { Pasteboard.setText(root.readyCode) }
                PlainPressStyle {
                    anchors.fill: parent
                    pressed: chip.down
                    ContinuousShape {
                        anchors.fill: parent
                        radius: 12
                        fillColor: Theme.goldDeep
                    }
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 10
                        QuorText {
                            objectName: "chipCode"
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.readyCode
                            style: Fonts.style("CormorantGaramond-SemiBold", 30, 32, -0.2)
                            color: Theme.ivory
                        }
                        SystemSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "doc.on.doc"
                            size: 16
                            font.weight: Font.DemiBold
                            color: Theme.ivory
                        }
                    }
                }
            }
        }
    }
}
