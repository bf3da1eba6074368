import QtQuick
import Brelic.Screens.Camera
import Brelic.CameraPictures

// The gate before access was asked for.
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 1500

    Loader {
        anchors.fill: parent
        active: CameraPictures.access(0)
        sourceComponent: Component { CameraScreen {} }
    }
}
