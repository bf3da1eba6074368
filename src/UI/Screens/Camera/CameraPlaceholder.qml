import QtQuick
import Brelic.Theme
import Brelic.Components

// A full-screen page that says the camera is not here yet, with a close button.
Rectangle {
    id: page
    property string title
    property string message
    signal closeRequested()

    color: Theme.ink

    IconButton {
        objectName: "closeButton"
        x: 8; y: 8
        icon: "xmark"
        size: 22
        label: "Close"
        onClicked: page.closeRequested()
    }
    Column {
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 12
        SystemSymbol { anchors.horizontalCenter: parent.horizontalCenter; name: "camera.fill"; size: 40; color: Theme.gold }
        QuorText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.title
            style: Fonts.style("CormorantGaramond-SemiBold", 28, 32, -0.2)
            color: Theme.ivory
            wrapMode: Text.Wrap
        }
        QuorText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.message
            style: Fonts.style("Manrope-Regular", 14, 20, 0)
            color: Theme.ivoryMuted
            wrapMode: Text.Wrap
        }
    }
}
