import QtQuick
import Qt5Compat.GraphicalEffects
import Brelic.Theme
import Brelic.Components
import Brelic.Shell
import Brelic.Screens.Camera
import Brelic.Screens.Rolls

// "Join a roll": the code (typed, scanned or from a link), then the roll it names.
Item {
    id: root
    // The code of an invite link, or empty.
    property string initialCode
    // Given by the shell like every pushed screen; this one raises no dialogs.
    property Overlays overlays

    signal back()
    signal joined(string groupId)

    property bool scanning: false

    JoinGroupViewModel {
        id: viewModel
        objectName: "viewModel"
        initialCode: root.initialCode
    }

    // The one-shot outcome: the roll to open.
    readonly property string joinedGroupId: viewModel.state.joinedGroupId
    onJoinedGroupIdChanged: if (joinedGroupId.length > 0) root.joined(joinedGroupId)

    Rectangle {
        anchors.fill: parent
        color: Theme.ink
    }

    QuorTopBar {
        id: topBar
        width: parent.width
        title: "Join a roll"
        backAction: function() { root.back() }
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.top: topBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentWidth: width
        contentHeight: Math.max(codeSection.visible ? codeSection.height : 0,
                                previewSection.visible ? previewSection.height : 0)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        onMovementStarted: forceActiveFocus()

        Column {
            id: codeSection
            objectName: "codeSection"
            visible: !viewModel.state.hasPreview
            x: 24
            width: scroller.width - 48

            Item { width: 1; height: 40 }
            QuorText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Enter the invite code"
                style: Fonts.style("CormorantGaramond-SemiBold", 30, 32, -0.2)
                color: Theme.ivory
            }
            Item { width: 1; height: 8 }
            QuorText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Six characters, from whoever invited you."
                style: Fonts.style("Manrope-Regular", 14, 20, 0)
                color: Theme.ivoryMuted
            }
            Item { width: 1; height: 32 }
            // Shows the view model's code: edits pass through its cleaning rule.
            QuorTextField {
                id: codeField
                objectName: "codeField"
                width: parent.width
                text: viewModel.state.code
                placeholder: "GA7X2M"
                capitalization: "characters"
                submitLabel: "go"
                singleLine: true
                cornerRadius: 12
                textStyle: Fonts.style("JetBrainsMono-Medium", 28, 36, 8)
                textColor: Theme.gold
                textAlignment: Text.AlignHCenter
                chipBackground: Theme.ink
                onEdited: (text) => viewModel.editCode(text)
                onSubmit: if (viewModel.state.canFind) viewModel.lookUp()
            }
            Item { width: 1; height: 16; visible: viewModel.state.hasError }
            InlineError {
                objectName: "codeError"
                visible: viewModel.state.hasError
                width: parent.width
                message: viewModel.state.codeErrorMessage
            }
            Item { width: 1; height: 16 }
            HairlineButton {
                objectName: "scanButton"
                width: parent.width
                text: "Scan their QR code"
                icon: "qrcode.viewfinder"
                action: function() { root.scanning = true }
            }
            Item { width: 1; height: 16 }
            GoldButton {
                objectName: "findButton"
                width: parent.width
                text: "Find roll"
                isEnabled: viewModel.state.canFind
                loading: viewModel.state.isLookingUp
                action: function() { viewModel.lookUp() }
            }
        }

        Column {
            id: previewSection
            objectName: "previewSection"
            visible: viewModel.state.hasPreview
            x: 24
            width: scroller.width - 48

            Item { width: 1; height: 28 }
            Item {
                id: cover
                objectName: "previewCover"
                width: parent.width
                height: Math.round(width * 9 / 16)
                layer.enabled: true
                layer.effect: OpacityMask {
                    maskSource: ContinuousShape {
                        width: cover.width
                        height: cover.height
                        radius: 18
                        fillColor: "black"
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    color: Theme.raised
                }
                RemoteImage {
                    anchors.fill: parent
                    visible: viewModel.state.previewCoverUrl.length > 0
                    url: viewModel.state.previewCoverUrl
                    contentMode: ContentMode.Fill
                    downsample: 1200
                }
                SystemSymbol {
                    anchors.centerIn: parent
                    visible: viewModel.state.previewCoverUrl.length === 0
                    name: "person.3.fill"
                    size: 38
                    color: Theme.ivoryMuted
                }
            }
            Item { width: 1; height: 24 }
            QuorText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "You've been invited to"
                style: Fonts.style("Manrope-Regular", 14, 20, 0)
                color: Theme.ivoryMuted
            }
            Item { width: 1; height: 4 }
            QuorText {
                objectName: "previewName"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: viewModel.state.previewName
                style: Fonts.style("CormorantGaramond-SemiBold", 40, 42, -0.4)
                color: Theme.ivory
            }
            Item { width: 1; height: 8 }
            QuorText {
                objectName: "previewCounts"
                anchors.horizontalCenter: parent.horizontalCenter
                text: viewModel.state.previewCounts
                style: Fonts.style("Manrope-Regular", 14, 20, 0)
                color: Theme.ivoryMuted
            }
            Item { width: 1; height: 12; visible: description.visible }
            QuorText {
                id: description
                objectName: "previewDescription"
                visible: text.length > 0
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: viewModel.state.previewDescription
                style: Fonts.style("Manrope-Regular", 14, 20, 0)
                color: Theme.ivoryMuted
            }
            Item { width: 1; height: 16; visible: viewModel.state.hasError }
            InlineError {
                objectName: "joinError"
                visible: viewModel.state.hasError
                width: parent.width
                message: viewModel.state.previewErrorMessage
            }
            Item { width: 1; height: 32 }
            GoldButton {
                objectName: "joinButton"
                width: parent.width
                text: viewModel.state.primaryLabel
                isEnabled: !viewModel.state.isJoining
                loading: viewModel.state.isJoining
                action: function() { viewModel.openOrJoin() }
            }
            TextButton {
                objectName: "differentCodeButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Use a different code"
                color: Theme.gold
                action: function() { viewModel.clearPreview() }
            }
        }
    }
    QuorScrollIndicator { objectName: "scrollIndicator"; flickable: scroller }

    FullScreenCover {
        shown: root.scanning
        sourceComponent: Component {
            ScanQrScreen {
                onClose: root.scanning = false
                onCodeScanned: (code) => {
                    root.scanning = false
                    viewModel.onCodeScanned(code)
                }
            }
        }
    }
}
