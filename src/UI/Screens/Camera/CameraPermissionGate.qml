import QtQuick
import Brelic.Theme
import Brelic.Components

// The page shown instead of the viewfinder while camera access is not
// granted. `shouldExplain`: access was refused for good, so the page speaks
// of Settings.
Item {
    id: gate
    property bool shouldExplain: false
    signal request()
    signal close()

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Column {
        objectName: "gateColumn"
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 36
        anchors.rightMargin: 36

        QuorText {
            objectName: "gateTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Brelic needs your camera"
            style: Fonts.style("CormorantGaramond-SemiBold", 30, 32, -0.2)
            color: Theme.ivory
        }
        Item { width: 1; height: 12 }
        HairlineRule {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
        }
        Item { width: 1; height: 12 }
        QuorText {
            objectName: "gateBody"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: gate.shouldExplain
                  ? "Without it, you can still upload from your gallery — but taking a photo straight into the roll needs camera access. Turn it on in Settings."
                  : "So you can take photos straight into the roll. Nothing is captured until you press the shutter."
            style: Fonts.style("Manrope-Regular", 14, 20, 0)
            color: Theme.muted
        }
        Item { width: 1; height: 28 }
        GoldButton {
            objectName: "gateButton"
            width: parent.width
            text: gate.shouldExplain ? "Open Settings" : "Allow camera"
            onClicked: gate.request()
        }
    }

    IconButton {
        objectName: "closeButton"
        x: 4
        y: 4
        icon: "xmark"
        tint: "white"
        size: 24
        label: "Close"
        onClicked: gate.close()
    }
}
