import QtQuick
import Brelic.Screens.Camera
import Brelic.CameraFlowPictures

// "Share to roll" tapped and the queue not done yet: the spinner, Retake dimmed.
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
                viewModel: CameraFlowPictures.heldReview(shot, Date.now())
                Component.onCompleted: {
                    review.viewModel.onCaptionChange("Tram 28 at dusk")
                    review.viewModel.shareToGroup()
                }
            }
        }
    }
}
