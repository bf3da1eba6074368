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
            style: ({ face: "CormorantGaramond-SemiBold", size: 28, lineHeight: 32, tracking: -0.2 })
            color: Theme.ivory
            wrapMode: Text.Wrap
        }
        QuorText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.message
            style: ({ face: "Manrope-Regular", size: 14, lineHeight: 20, tracking: 0 })
            color: Theme.ivoryMuted
            wrapMode: Text.Wrap
        }
    }
}
