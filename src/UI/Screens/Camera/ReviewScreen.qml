import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Camera

// The review over a fresh capture: the photo, a caption and two ways on.
// `retake()` hands back to the viewfinder and touches nothing; `shared()` is
// sent once the photo is in the upload queue.
Item {
    id: root
    property string groupId
    property url photoUrl
    // Milliseconds since 1970.
    property real capturedAt
    signal retake()
    signal shared()

    // Its own, made with the screen; pictures hand in one of theirs.
    property ReviewViewModel viewModel: ReviewViewModel {
        groupId: root.groupId
        photoUrl: root.photoUrl
        capturedAt: root.capturedAt
    }
    readonly property var uiState: viewModel.state

    // Only a change after the first showing counts.
    readonly property bool isShared: uiState.shared
    onIsSharedChanged: if (isShared) root.shared()

    objectName: "reviewScreen"

    // A back press is "Retake", while that can be pressed.
    function back() {
        if (!root.enabled || root.uiState.isSubmitting)
            return false
        root.retake()
        return true
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }
    // Nothing under the review takes a tap.
    MouseArea {
        anchors.fill: parent
        onClicked: caption.input.focus = false
    }

    LocalImage {
        objectName: "reviewPhoto"
        anchors.fill: parent
        url: root.photoUrl
        contentMode: ContentMode.Fit
        downsample: 2000
    }

    Rectangle {
        objectName: "reviewPanel"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: panel.height + 32
        color: Qt.rgba(0, 0, 0, 0.55)

        MouseArea { anchors.fill: parent }

        Column {
            id: panel
            x: 16
            y: 16
            width: parent.width - 32

            Column {
                width: parent.width
                spacing: 4

                ReviewCaptionField {
                    id: caption
                    objectName: "captionField"
                    width: parent.width
                    text: root.uiState.caption
                    onEdited: (value) => root.viewModel.onCaptionChange(value)
                }
                QuorText {
                    objectName: "captionCounter"
                    visible: root.uiState.showsCounter
                    x: 16
                    width: parent.width - 32
                    text: root.uiState.counterText
                    style: Fonts.style("Manrope-Regular", 13, 18, 0)
                    color: Qt.rgba(1, 1, 1, 0.6)
                }
            }

            Item {
                width: 1
                height: 10
                visible: root.uiState.hasError
            }
            InlineError {
                objectName: "reviewError"
                visible: root.uiState.hasError
                width: parent.width
                message: root.uiState.errorMessage
            }

            Item {
                width: 1
                height: 14
            }

            Row {
                id: actions
                width: parent.width
                height: 52
                spacing: 12

                OutlinedPillButton {
                    id: retakeButton
                    objectName: "retakeButton"
                    // Its label's width with room around it; sharing takes the rest.
                    width: Math.min(retakeLabel.advanceWidth + 48, (actions.width - actions.spacing) / 2)
                    height: 52
                    cornerRadius: 12
                    text: "Retake"
                    isEnabled: !root.uiState.isSubmitting
                    action: function() { root.retake() }
                    TextMetrics {
                        id: retakeLabel
                        text: "Retake"
                        font: Fonts.font("Manrope-Bold", 16, 0.1)
                    }
                }

                ButtonBase {
                    id: shareButton
                    objectName: "shareButton"
                    width: actions.width - actions.spacing - retakeButton.width
                    height: 52
                    accessibleName: "Share to roll"
                    hitKind: HitShape.Rectangle
                    // Not dimmed while it waits: the spinner says enough.
                    isEnabled: !root.uiState.isSubmitting
                    action: function() { root.viewModel.shareToGroup() }

                    PlainPressStyle {
                        anchors.fill: parent
                        pressed: shareButton.down
                        ContinuousShape {
                            anchors.fill: parent
                            radius: 12
                            fillColor: Theme.gold
                        }
                        ActivitySpinner {
                            objectName: "shareSpinner"
                            anchors.centerIn: parent
                            visible: root.uiState.isSubmitting
                            color: Theme.onGold
                        }
                        QuorText {
                            objectName: "shareLabel"
                            anchors.centerIn: parent
                            visible: !root.uiState.isSubmitting
                            text: "Share to roll"
                            style: Fonts.style("Manrope-Bold", 16, 20, 0.1)
                            color: Theme.onGold
                        }
                    }
                }
            }
        }
    }
}
