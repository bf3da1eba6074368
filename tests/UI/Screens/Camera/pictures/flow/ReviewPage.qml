import QtQuick
import Brelic.Screens.Camera
import Brelic.CameraFlowPictures

// A fresh capture under review: the photo letterboxed on black, the empty
// caption and the two actions.
Item {
    width: 390
    height: 844
    property int settleMs: 1500

    // The fixture (and the app-wide container) first, then the screen.
    Loader {
        anchors.fill: parent
        active: CameraFlowPictures.roll().length > 0
        sourceComponent: Component {
            ReviewScreen {
                groupId: CameraFlowPictures.roll()
                photoUrl: CameraFlowPictures.capture()
                capturedAt: Date.now()
            }
        }
    }
}
