import QtQuick
import Brelic.Theme
import Brelic.Shell
import Brelic.Screens.Camera

// The in-app camera for one roll. The viewfinder stays in place the whole
// time; each capture lays a new review (with its own view model and an empty
// caption) over it. `finish(shared)` is sent at most once: false when the
// person closes the camera, true once photos went to the roll; the presenter
// closes the cover on either.
Item {
    id: flow
    property string groupId
    property Overlays overlays
    signal finish(bool shared)

    // The review in front; null while the viewfinder is.
    property FlowReview review: null
    readonly property bool reviewing: review !== null
    property bool finished: false

    objectName: "cameraFlow"

    function end(shared) {
        // A second outcome (picks staged after a close) changes nothing.
        if (flow.finished)
            return
        flow.finished = true
        flow.finish(shared)
    }

    function showReview(fileUrl, capturedAt) {
        flow.dismissReview()
        flow.review = reviewComponent.createObject(reviewLayer, {
            groupId: flow.groupId,
            photoUrl: fileUrl,
            capturedAt: capturedAt
        })
    }

    // A back press: the review's own, else the camera's.
    function back() {
        return flow.review !== null ? flow.review.back() : camera.back()
    }

    function dismissReview() {
        if (flow.review === null)
            return
        const leaving = flow.review
        flow.review = null
        leaving.leave()
        // No review shows the photo any more, so nothing needs its file.
        viewModel.discardCapture(leaving.photoUrl)
    }
    // A review the flow closes with, unshared, leaves no file behind either;
    // one still handing its photo over deletes it once that is done.
    Component.onDestruction: {
        if (flow.review !== null && !flow.review.uiState.shared && !flow.review.uiState.isSubmitting)
            viewModel.discardCapture(flow.review.photoUrl)
    }

    CameraViewModel {
        id: viewModel
        groupId: flow.groupId
    }

    CameraScreen {
        id: camera
        objectName: "cameraScreen"
        anchors.fill: parent
        uploads: viewModel
        onClose: flow.end(false)
        onPhotoCaptured: (fileUrl, capturedAt) => flow.showReview(fileUrl, capturedAt)
        onPickFromGallery: (urls) => {
            viewModel.uploadFromGallery(urls)
            flow.end(true)
        }
    }

    Item {
        id: reviewLayer
        objectName: "reviewLayer"
        anchors.fill: parent
    }

    Component {
        id: reviewComponent
        FlowReview {
            id: shown
            anchors.fill: parent
            onRetake: if (flow.review === shown) flow.dismissReview()
            onShared: flow.end(true)
        }
    }
}
