import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Camera

// The live back camera under a dimmed layer with a square frame; the first
// invite code read after it comes on screen is handed on once.
Item {
    id: content
    signal close()
    signal codeScanned(string code)

    readonly property alias scanner: reader

    QrScanner {
        id: reader
        objectName: "qrScanner"
        onCodeScanned: (code) => content.codeScanned(code)
    }

    Component.onCompleted: reader.start()
    Component.onDestruction: reader.stop()

    Rectangle {
        anchors.fill: parent
        color: "black"
    }
    CameraPreview {
        objectName: "preview"
        anchors.fill: parent
        session: reader.session
    }
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.45)
    }
    ContinuousShape {
        objectName: "viewfinderFrame"
        anchors.centerIn: parent
        width: 250
        height: 250
        radius: 24
        strokeColor: "white"
        strokeWidth: 3
    }

    IconButton {
        objectName: "closeButton"
        x: 4
        y: 4
        icon: "xmark"
        tint: "white"
        size: 24
        label: "Close"
        onClicked: content.close()
    }

    Column {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 32
        QuorText {
            objectName: "scanHint"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Point at a roll's QR code"
            style: Fonts.style("Manrope-SemiBold", 16, 22, 0)
            color: "white"
        }
        TextButton {
            objectName: "typeCodeButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Type the code instead"
            color: Qt.rgba(1, 1, 1, 0.85)
            style: Fonts.style("Manrope-Bold", 16, 20, 0.1)
            onClicked: content.close()
        }
    }
}
