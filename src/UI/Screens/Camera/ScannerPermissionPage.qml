import QtQuick
import Brelic.Theme
import Brelic.Components

// The scanner's page while camera access is not granted: the same title and
// explanation for every status; only the primary button's text changes.
Item {
    id: page
    property bool deniedForever: false
    signal request()
    signal close()

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Column {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 36
        anchors.rightMargin: 36

        QuorText {
            objectName: "scanTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Point your camera at the code"
            style: Fonts.style("CormorantGaramond-MediumItalic", 22, 26, 0)
            color: "white"
        }
        Item { width: 1; height: 10 }
        QuorText {
            objectName: "scanExplanation"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Brelic needs the camera to read a roll's QR code. Nothing is recorded — it only looks for a code."
            style: Fonts.style("Manrope-Regular", 14, 20, 0)
            color: Qt.rgba(1, 1, 1, 0.75)
        }
        Item { width: 1; height: 28 }
        FilledButton {
            objectName: "scanPermissionButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.deniedForever ? "Open Settings" : "Allow camera"
            onClicked: page.request()
        }
        TextButton {
            objectName: "enterCodeButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Enter the code instead"
            color: "white"
            style: Fonts.style("Manrope-Bold", 16, 20, 0.1)
            onClicked: page.close()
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
        onClicked: page.close()
    }
}
