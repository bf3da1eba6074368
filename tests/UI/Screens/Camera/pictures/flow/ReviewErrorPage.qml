import QtQuick
import Brelic.Screens.Camera
import Brelic.CameraFlowPictures

// The queue refused the photo: the inline error over the actions.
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
                id: review
                readonly property url shot: CameraFlowPictures.capture()
                photoUrl: shot
                viewModel: CameraFlowPictures.refusedReview(shot, Date.now())
                Component.onCompleted: {
                    review.viewModel.onCaptionChange("Tram 28 at dusk")
                    review.viewModel.shareToGroup()
                }
            }
        }
    }
}
