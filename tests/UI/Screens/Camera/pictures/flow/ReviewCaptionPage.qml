import QtQuick
import Brelic.Screens.Camera
import Brelic.CameraFlowPictures

// A long caption typed: the field grown to three lines and the counter.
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
                groupId: CameraFlowPictures.roll()
                photoUrl: CameraFlowPictures.capture()
                capturedAt: Date.now()
                Component.onCompleted: review.viewModel.onCaptionChange(
                    "Tram 28 climbing to Gra\u00e7a at dusk \uD83D\uDE8B the whole carriage went quiet when the river "
                    + "came into view. Worth the queue, obrigado!")
            }
        }
    }
}
