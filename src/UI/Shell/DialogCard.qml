import QtQuick
import Qt5Compat.GraphicalEffects
import Brelic.Theme
import Brelic.Components
import Brelic.Shell

// The card of the open dialog: title, message, content and the button row.
// Its buttons only run their actions; closing is the actions' business.
Item {
    id: card
    required property Overlays overlays

    // What the card shows: the open spec, kept after it closes so the card
    // leaves the screen with its last texts instead of going blank.
    property string title
    property bool hasMessage: false
    property string message
    property Component content: null
    property bool hasConfirm: false
    property string confirmLabel
    property bool confirmFilled: false
    property string confirmIcon
    property bool confirmEnabled: false
    property bool hasDismiss: false
    property string dismissLabel

    // Re-evaluated whenever state read by the main action's `enabled` changes
    // (content views that edit what enables their save button rely on it).
    readonly property bool liveConfirmEnabled: overlays.hasDialog && (overlays.dialogId, overlays.confirmEnabled())
    onLiveConfirmEnabledChanged: if (overlays.hasDialog) confirmEnabled = liveConfirmEnabled

    function sync() {
        if (!overlays.hasDialog)
            return
        title = overlays.dialogTitle
        hasMessage = overlays.hasMessage
        message = overlays.dialogMessage
        content = overlays.dialogContent
        hasConfirm = overlays.hasConfirm
        confirmLabel = overlays.confirmLabel
        confirmFilled = overlays.confirmFilled
        confirmIcon = overlays.confirmIcon
        confirmEnabled = overlays.confirmEnabled()
        hasDismiss = overlays.hasDismiss
        dismissLabel = overlays.dismissLabel
    }
    Connections {
        target: card.overlays
        function onDialogChanged() { card.sync() }
    }
    Component.onCompleted: sync()

    implicitWidth: 340
    implicitHeight: column.implicitHeight + 48

    DropShadow {
        anchors.fill: background
        source: background
        transparentBorder: true
        horizontalOffset: 0
        verticalOffset: 12
        radius: 30
        samples: 61
        color: Qt.rgba(0, 0, 0, 0.5)
    }
    ContinuousShape {
        id: background
        anchors.fill: parent
        radius: 28
        fillColor: Theme.raised
    }
    // Taps on the card never reach the dim.
    MouseArea {
        anchors.fill: parent
    }

    Column {
        id: column
        x: 24
        y: 24
        width: card.width - 48
        spacing: 16

        QuorText {
            objectName: "dialogTitle"
            width: parent.width
            wrapMode: Text.Wrap
            text: card.title
            style: Fonts.style("CormorantGaramond-MediumItalic", 22, 26, 0)
            color: Theme.ivory
        }
        QuorText {
            objectName: "dialogMessage"
            visible: card.hasMessage
            width: parent.width
            wrapMode: Text.Wrap
            text: card.message
            style: Fonts.style("Manrope-Regular", 14, 20, 0)
            color: Theme.ivoryMuted
        }
        Loader {
            objectName: "dialogContent"
            active: card.content !== null
            visible: active
            width: parent.width
            sourceComponent: card.content
        }
        Item {
            objectName: "buttonRow"
            width: parent.width
            height: buttons.implicitHeight + 8
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                spacing: 8
                TextButton {
                    objectName: "dismissButton"
                    visible: card.hasDismiss
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.dismissLabel
                    color: Theme.gold
                    onClicked: card.overlays.performDismiss()
                }
                TextButton {
                    objectName: "confirmTextButton"
                    visible: card.hasConfirm && !card.confirmFilled
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.confirmLabel
                    color: Theme.gold
                    isEnabled: card.confirmEnabled
                    onClicked: card.overlays.performConfirm()
                }
                FilledButton {
                    objectName: "confirmFilledButton"
                    visible: card.hasConfirm && card.confirmFilled
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.confirmLabel
                    icon: card.confirmIcon
                    isEnabled: card.confirmEnabled
                    onClicked: card.overlays.performConfirm()
                }
            }
        }
    }
}
