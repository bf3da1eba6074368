import QtQuick
import Brelic.Theme
import Brelic.Components

// An error box inside a screen's content, with an optional action such as retry.
// The button shows only when both the label and the action are set.
Item {
    id: root
    property string message
    property string actionLabel
    property var action: null

    readonly property bool hasAction: actionLabel.length > 0 && typeof action === "function"

    implicitWidth: 358
    implicitHeight: Math.max(messageText.implicitHeight, hasAction ? button.implicitHeight : 0) + 20

    ContinuousShape {
        anchors.fill: parent
        radius: 12
        fillColor: Theme.errorContainer
    }
    QuorText {
        id: messageText
        objectName: "message"
        x: 16
        width: root.width - 16 - 8 - (root.hasAction ? button.width + 8 : 0)
        anchors.verticalCenter: parent.verticalCenter
        text: root.message
        style: Fonts.style("Manrope-Regular", 14, 20, 0)
        color: Theme.onErrorContainer
        wrapMode: Text.Wrap
    }
    TextButton {
        id: button
        objectName: "actionButton"
        visible: root.hasAction
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: implicitWidth
        height: implicitHeight
        text: root.actionLabel
        color: Theme.onErrorContainer
        style: Fonts.style("Manrope-Bold", 16, 20, 0.1)
        action: function() { if (typeof root.action === "function") root.action() }
    }
}
