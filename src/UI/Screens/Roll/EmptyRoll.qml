import QtQuick
import Brelic.Theme
import Brelic.Components

// What the roll shows when there is nothing to show: a headline, a rule, an
// explanation and, when both are given, a button.
Item {
    id: root

    property string title
    property string body
    property string actionLabel
    property var action: null

    readonly property bool hasAction: actionLabel.length > 0 && typeof action === "function"

    implicitWidth: 350
    implicitHeight: 48 + column.implicitHeight + 24

    Column {
        id: column
        y: 48
        width: root.width
        spacing: 12

        RiseIn {
            delay: 0.2
            distance: 18
            width: parent.width
            height: titleText.implicitHeight
            QuorText {
                id: titleText
                objectName: "emptyTitle"
                width: parent.width
                text: root.title
                style: Fonts.style("CormorantGaramond-SemiBold", 30, 32, -0.2)
                color: Theme.ivory
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
        RiseIn {
            delay: 0.26
            distance: 18
            width: parent.width
            height: 1
            HairlineRule {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 120
            }
        }
        RiseIn {
            delay: 0.32
            distance: 18
            width: parent.width
            height: bodyText.implicitHeight
            QuorText {
                id: bodyText
                objectName: "emptyBody"
                x: 24
                width: parent.width - 48
                text: root.body
                style: Fonts.style("Manrope-Regular", 14, 20, 0)
                color: Theme.muted
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
        Item {
            objectName: "actionGap"
            visible: root.hasAction
            width: 1
            height: 8
        }
        RiseIn {
            visible: root.hasAction
            delay: 0.4
            distance: 18
            width: parent.width
            height: 56
            GoldButton {
                objectName: "emptyAction"
                x: 24
                width: parent.width - 48
                text: root.actionLabel
                action: function() { if (typeof root.action === "function") root.action() }
            }
        }
    }
}
