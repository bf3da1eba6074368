import QtQuick
import Brelic.Theme
import Brelic.Components

// The centred block shown when a list has nothing to show.
Item {
    id: root
    property string icon
    property string title
    property string body
    property string actionLabel
    property var action: null

    readonly property bool hasAction: actionLabel.length > 0 && typeof action === "function"

    implicitWidth: 390
    implicitHeight: column.implicitHeight

    Column {
        id: column
        x: 40
        width: root.width - 80
        anchors.verticalCenter: parent.verticalCenter

        Item {
            width: 72
            height: 72
            anchors.horizontalCenter: parent.horizontalCenter
            ContinuousShape {
                anchors.fill: parent
                circle: true
                fillColor: Theme.raised
            }
            SystemSymbol {
                anchors.centerIn: parent
                name: root.icon
                size: 28
                color: Theme.ivoryMuted
            }
        }
        Item { width: 1; height: 20 }
        QuorText {
            objectName: "title"
            width: parent.width
            text: root.title
            style: Fonts.style("CormorantGaramond-SemiBold", 26, 30, 0)
            color: Theme.ivory
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 8 }
        QuorText {
            objectName: "body"
            width: parent.width
            text: root.body
            style: Fonts.style("Manrope-Regular", 14, 20, 0)
            color: Theme.ivoryMuted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 24; visible: root.hasAction }
        FilledButton {
            objectName: "actionButton"
            visible: root.hasAction
            anchors.horizontalCenter: parent.horizontalCenter
            width: implicitWidth
            text: root.actionLabel
            action: function() { if (typeof root.action === "function") root.action() }
        }
    }
}
