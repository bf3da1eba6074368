import QtQuick
import QtTest
import Brelic.Components
import Brelic.Screens.Camera
import Brelic.TestFixture
import Brelic.TestFlowFiles
import Brelic.TestCameraAccess

Item {
    id: window
    width: 390
    height: 844

    Component {
        id: flowComponent
        CameraFlow {
            width: window.width
            height: window.height
        }
    }
    Component {
        id: spyComponent
        SignalSpy { signalName: "finish" }
    }

    TestCase {
        name: "CameraFlow"
        when: windowShown

        property var roll

        function initTestCase() {
            roll = Fixture.myRoll("Lisbon")
        }
        function cleanup() {
            CameraAccess.grant(false)
        }

        function open() {
            const flow = createTemporaryObject(flowComponent, window, { groupId: roll.id })
            const spy = createTemporaryObject(spyComponent, window, { target: flow })
            return { flow: flow, spy: spy, camera: findChild(flow, "cameraScreen") }
        }
        function reviewLayerOf(flow) { return findChild(flow, "reviewLayer") }
        // The review in front, settled.
        function shownReview(flow) {
            tryVerify(function() { return flow.review !== null }, 5000)
            tryCompare(flow.review, "opacity", 1, 5000)
            return flow.review
        }
        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }
        function captionInput(review) { return findChild(review, "captionInput") }

        function test_captureLaysTheReviewOverTheViewfinder() {
            const t = open()
            verify(t.camera)
            compare(reviewLayerOf(t.flow).children.length, 0)
            const file = FlowFiles.capture(Date.now())
            t.camera.photoCaptured(file, 1720000000000)

            const review = shownReview(t.flow)
            compare(review.photoUrl, file)
            compare(review.capturedAt, 1720000000000)
            compare(review.groupId, roll.id)
            // Over the viewfinder, which stays where it was.
            verify(t.camera.visible)
            compare(findChild(t.flow, "cameraScreen"), t.camera)
            const centre = review.mapToItem(window, review.width / 2, review.height / 2)
            verify(window.childAt(centre.x, centre.y) === t.flow)
            // A tap on the viewfinder's close button lands on the review.
            const close = findChild(t.camera, "closeButton")
            if (close) {
                mouseClick(close)
                compare(t.spy.count, 0)
            }
            compare(t.spy.count, 0)
        }

        function test_retakeBringsTheSameViewfinderBackAndANewReviewStartsEmpty() {
            const t = open()
            const first = FlowFiles.capture(Date.now())
            t.camera.photoCaptured(first, 1)
            let review = shownReview(t.flow)
            mouseClick(findChild(review, "captionField"))
            typeText("tram")
            tryCompare(review.uiState, "caption", "tram")

            mouseClick(findChild(review, "retakeButton"))
            compare(t.flow.review, null)
            compare(t.flow.reviewing, false)
            // It fades out, then it is gone; the viewfinder was never replaced.
            tryCompare(reviewLayerOf(t.flow).children, "length", 0, 5000)
            compare(findChild(t.flow, "cameraScreen"), t.camera)
            verify(t.camera.visible)
            // No review shows the retaken photo any more: its file goes.
            verify(!FlowFiles.exists(first))

            const second = FlowFiles.capture(Date.now() + 1)
            t.camera.photoCaptured(second, 2)
            review = shownReview(t.flow)
            compare(review.photoUrl, second)
            compare(review.uiState.caption, "")
            compare(captionInput(review).text, "")
            compare(t.spy.count, 0)
        }

        function test_shareQueuesOneRowAndFinishesOnce() {
            const t = open()
            const before = FlowFiles.rowsSeen(roll.id)
            const file = FlowFiles.capture(Date.now())
            t.camera.photoCaptured(file, 1720000000456)
            const review = shownReview(t.flow)
            mouseClick(findChild(review, "captionField"))
            typeText("  Tram 28 ")

            const share = findChild(review, "shareButton")
            mouseClick(share)
            mouseClick(share)
            tryCompare(t.spy, "count", 1, 20000)
            compare(t.spy.signalArguments[0][0], true)
            tryVerify(function() { return FlowFiles.rowsSeen(roll.id) === before + 1 }, 20000)
            compare(FlowFiles.caption(roll.id, before), "Tram 28")
            compare(FlowFiles.capturedAt(roll.id, before), 1720000000456)
            verify(!FlowFiles.exists(file))

            // Whatever comes after changes nothing for the presenter.
            mouseClick(share)
            t.camera.close()
            compare(t.spy.count, 1)
            compare(FlowFiles.rowsSeen(roll.id), before + 1)
        }

        // A back press goes back one step: from the review to the
        // viewfinder, from the viewfinder out of the camera.
        function test_backPress() {
            const t = open()
            t.camera.photoCaptured(FlowFiles.capture(Date.now()), 1)
            shownReview(t.flow)
            compare(t.flow.back(), true)
            compare(t.flow.review, null)
            compare(t.spy.count, 0)
            compare(t.flow.back(), true)
            compare(t.spy.count, 1)
            compare(t.spy.signalArguments[0][0], false)
        }

        // The camera closed over an unshared review: nothing needs its photo.
        function test_closingOverAReviewLeavesNoFile() {
            const t = open()
            const file = FlowFiles.capture(Date.now())
            t.camera.photoCaptured(file, 1)
            shownReview(t.flow)
            t.flow.destroy()
            tryVerify(function() { return !FlowFiles.exists(file) }, 5000)
        }

        function test_closeFinishesOnceAndLatePicksAreStillQueued() {
            const t = open()
            t.camera.close()
            compare(t.spy.count, 1)
            compare(t.spy.signalArguments[0][0], false)
            t.camera.close()
            compare(t.spy.count, 1)

            // Picks whose staging ended after the close still go to the queue,
            // but the flow has already finished.
            const before = FlowFiles.rowsSeen(roll.id)
            const pick = FlowFiles.pick()
            t.camera.pickFromGallery([pick])
            compare(t.spy.count, 1)
            tryVerify(function() { return FlowFiles.rowsSeen(roll.id) === before + 1 }, 20000)
            tryVerify(function() { return !FlowFiles.exists(pick) }, 20000)
        }

        function test_picksSkipTheReviewAndFinishAtOnce() {
            const t = open()
            const before = FlowFiles.rowsSeen(roll.id)
            const picks = [FlowFiles.pick(), FlowFiles.pick(), FlowFiles.pick()]
            t.camera.pickFromGallery(picks)
            // Finished before the first row is written.
            compare(t.spy.count, 1)
            compare(t.spy.signalArguments[0][0], true)
            compare(FlowFiles.rowsSeen(roll.id), before)
            compare(t.flow.review, null)

            tryVerify(function() { return FlowFiles.rowsSeen(roll.id) === before + 3 }, 20000)
            let last = 0
            for (let i = 0; i < 3; ++i) {
                compare(FlowFiles.caption(roll.id, before + i), "-")
                verify(FlowFiles.capturedAt(roll.id, before + i) >= last)
                last = FlowFiles.capturedAt(roll.id, before + i)
            }
            tryVerify(function() { return picks.every(function(p) { return !FlowFiles.exists(p) }) }, 20000)
        }

        function test_noPicksStillFinish() {
            const t = open()
            const before = FlowFiles.rowsSeen(roll.id)
            t.camera.pickFromGallery([])
            compare(t.spy.count, 1)
            compare(t.spy.signalArguments[0][0], true)
            compare(FlowFiles.rowsSeen(roll.id), before)
        }

        function test_aFailedShareIsShownAndBothButtonsComeBack() {
            const t = open()
            // Gone before it could be queued: the repository cannot read it.
            t.camera.photoCaptured(FlowFiles.missing(), 5)
            const review = shownReview(t.flow)
            const error = findChild(review, "reviewError")
            verify(!error.visible)

            mouseClick(findChild(review, "shareButton"))
            tryVerify(function() { return error.visible }, 20000)
            compare(error.message, "Couldn't read that photo")
            verify(findChild(review, "retakeButton").isEnabled)
            verify(findChild(review, "shareButton").isEnabled)
            verify(findChild(review, "shareLabel").visible)
            verify(!findChild(review, "shareSpinner").visible)
            compare(t.spy.count, 0)
            compare(t.flow.review, review)
        }

        function test_theCaptionStopsAt140AndCountsDown() {
            const t = open()
            t.camera.photoCaptured(FlowFiles.capture(Date.now()), 6)
            const review = shownReview(t.flow)
            const counter = findChild(review, "captionCounter")
            const input = captionInput(review)
            const family = "\uD83D\uDC68\u200D\uD83D\uDC69\u200D\uD83D\uDC67"

            review.viewModel.onCaptionChange(family.repeat(119))
            verify(!counter.visible)
            mouseClick(findChild(review, "captionField"))
            input.cursorPosition = input.length
            typeText("a")
            tryCompare(counter, "text", "20 left")
            verify(counter.visible)

            review.viewModel.onCaptionChange(family.repeat(139) + "a")
            tryCompare(input, "text", family.repeat(139) + "a")
            compare(counter.text, "0 left")
            // A 141st character is refused and the field snaps back.
            input.cursorPosition = input.length
            keyClick("b")
            tryCompare(input, "text", family.repeat(139) + "a")
            compare(review.uiState.caption, family.repeat(139) + "a")
        }

        function test_throughTheViewfinderToAQueueRow() {
            CameraAccess.grant(true)
            const t = open()
            tryVerify(function() { return findChild(t.camera, "cameraContent") !== null }, 10000)
            const content = findChild(t.camera, "cameraContent")
            const model = findChild(content, "viewfinderModel")
            const shutter = findChild(content, "shutter")
            tryVerify(function() { return shutter.pulsing }, 10000)
            // Settings chosen before the shot.
            mouseClick(findChild(content, "gridButton"))
            mouseClick(findChild(content, "flashButton"))
            const grid = model.showGrid
            const flash = model.flashMode
            const controller = model.camera
            verify(grid)

            mouseClick(shutter)
            let review = shownReview(t.flow)
            const first = review.photoUrl
            verify(/\/capture_\d+\.jpg$/.test(first.toString()))
            verify(FlowFiles.exists(first))
            tryCompare(findChild(review, "reviewPhoto"), "status", LoaderImage.Ready, 10000)
            mouseClick(findChild(review, "captionField"))
            typeText("blurry")

            // Retake: the same viewfinder, session and settings.
            mouseClick(findChild(review, "retakeButton"))
            tryCompare(reviewLayerOf(t.flow).children, "length", 0, 5000)
            compare(findChild(t.camera, "cameraContent"), content)
            compare(model.camera, controller)
            compare(model.showGrid, grid)
            compare(model.flashMode, flash)
            verify(!FlowFiles.exists(first))

            const before = FlowFiles.rowsSeen(roll.id)
            tryVerify(function() { return shutter.pulsing }, 10000)
            mouseClick(shutter)
            review = shownReview(t.flow)
            verify(review.photoUrl !== first)
            compare(review.uiState.caption, "")
            mouseClick(findChild(review, "captionField"))
            typeText("first light")
            const shot = review.photoUrl
            const at = review.capturedAt
            mouseClick(findChild(review, "shareButton"))
            tryCompare(t.spy, "count", 1, 20000)
            compare(t.spy.signalArguments[0][0], true)
            tryVerify(function() { return FlowFiles.rowsSeen(roll.id) === before + 1 }, 20000)
            compare(FlowFiles.caption(roll.id, before), "first light")
            compare(FlowFiles.capturedAt(roll.id, before), at)
            verify(!FlowFiles.exists(shot))
        }
    }
}
