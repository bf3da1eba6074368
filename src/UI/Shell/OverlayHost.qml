import QtQuick
import Qt5Compat.GraphicalEffects
import Brelic.Theme
import Brelic.Components
import Brelic.Shell

// The topmost layer of the window: the dim and card of the open dialog, and
// the snackbar above them. Placed once, over the phase content.
Item {
    id: host
    required property Overlays overlays

    // Last shown snackbar text, kept while the card slides out.
    property string shownSnackbar: ""
    Connections {
        target: host.overlays
        function onSnackbarChanged() {
            if (host.overlays.hasSnackbar)
                host.shownSnackbar = host.overlays.snackbar
        }
    }

    Rectangle {
        id: dim
        objectName: "dim"
        anchors.fill: parent
        color: Theme.withOpacity(Theme.ink, 0.55)
        opacity: host.overlays.hasDialog ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { EaseOut { objectName: "dimFade" } }
        MouseArea {
            objectName: "dimArea"
            anchors.fill: parent
            enabled: host.overlays.hasDialog
            onClicked: host.overlays.requestDismiss()
        }
    }

    DialogCard {
        id: card
        objectName: "dialogCard"
        overlays: host.overlays
        anchors.centerIn: parent
        width: Math.min(340, host.width - 56)
        height: implicitHeight
        opacity: host.overlays.hasDialog ? 1 : 0
        scale: host.overlays.hasDialog ? 1 : 0.94
        visible: opacity > 0
        enabled: host.overlays.hasDialog
        Behavior on opacity { EaseOut { objectName: "cardFade" } }
        Behavior on scale { EaseOut { objectName: "cardScale" } }
        // A spec replacing an open one resizes the card in place.
        Behavior on height {
            enabled: host.overlays.hasDialog && card.opacity === 1
            EaseOut {}
        }
    }

    // Takes no touches: taps fall through to whatever lies beneath.
    Item {
        id: snackbarLayer
        objectName: "snackbar"
        readonly property bool shown: host.overlays.hasSnackbar
        x: 16
        width: host.width - 32
        height: snackCard.height
        y: shown ? host.height - 24 - height : host.height
        opacity: shown ? 1 : 0
        visible: opacity > 0
        Behavior on y { EaseOut { objectName: "snackbarMove"; duration: 250 } }
        Behavior on opacity { EaseOut { objectName: "snackbarFade"; duration: 250 } }

        DropShadow {
            anchors.fill: snackCard
            source: snackCard
            transparentBorder: true
            horizontalOffset: 0
            verticalOffset: 4
            radius: 8
            samples: 17
            color: Qt.rgba(0, 0, 0, 0.35)
        }
        Item {
            id: snackCard
            width: parent.width
            height: snackText.height + 28
            ContinuousShape {
                anchors.fill: parent
                radius: 4
                fillColor: Theme.ivory
            }
            QuorText {
                id: snackText
                objectName: "snackbarText"
                x: 16
                y: 14
                width: parent.width - 32
                wrapMode: Text.Wrap
                text: host.shownSnackbar
                style: Fonts.style("Manrope-Regular", 14, 20, 0)
                color: Theme.ink
            }
        }
    }
}
