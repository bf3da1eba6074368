import QtQuick
import Brelic.Screens.Camera
import Brelic.CameraPictures

// The scanner over the stand-in camera showing a roll's QR code.
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 1500

    Loader {
        anchors.fill: parent
        active: CameraPictures.access(3)
        sourceComponent: Component { ScanQrScreen {} }
    }
}
