import QtQuick
import Brelic.Screens.Camera
import Brelic.CameraPictures

// The gate after access was refused: the Settings wording.
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 1500

    Loader {
        anchors.fill: parent
        active: CameraPictures.access(2)
        sourceComponent: Component { CameraScreen {} }
    }
}
