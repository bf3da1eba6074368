import QtQuick
import Brelic.Screens.Camera
import Brelic.CameraPictures

// The viewfinder over the stand-in camera with the grid on, the self-timer
// at 3 s, the flash on, a 2.5x zoom and a focus marker.
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 600

    Loader {
        id: loader
        anchors.fill: parent
        active: CameraPictures.access(3)
        sourceComponent: Component { CameraScreen {} }
        onLoaded: {
            const model = CameraPictures.find(loader.item, "viewfinderModel")
            model.toggleGrid()
            model.cycleTimer()
            model.cycleFlash()
            setUp.model = model
            setUp.start()
        }
    }
    // The zoom bounds arrive from the camera's thread first.
    Timer {
        id: setUp
        property var model: null
        interval: 300
        onTriggered: {
            model.pinchChanged(2.5)
            model.pinchEnded()
            model.tap(Qt.point(250, 330))
        }
    }
}
