import QtQuick
import Brelic.Screens.Camera
import Brelic.CameraPictures

// The desktop's access prompt over the gate, after "Allow camera".
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 800

    Loader {
        id: loader
        anchors.fill: parent
        active: CameraPictures.access(0)
        sourceComponent: Component { CameraScreen {} }
        onLoaded: CameraPictures.find(loader.item, "cameraPermission").request()
    }
}
