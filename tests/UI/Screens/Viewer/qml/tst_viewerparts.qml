import QtQuick
import QtTest
import Brelic.TestBarrier
import Brelic.Screens.Viewer

Item {
    id: window
    width: 400
    height: 800

    Component {
        id: zoomableComponent
        ZoomableImage {
            width: 400
            height: 800
            maxScale: 4.0
            Rectangle { anchors.fill: parent; color: "teal" }
        }
    }
    Component {
        id: starComponent
        StarAction {}
    }

    SignalSpy { id: zoomSpy; signalName: "zoomChanged" }
    SignalSpy { id: tapSpy; signalName: "tapped" }
    // As long as a lone tap waits to be reported; started later, it ends later.
    Timer { id: tapWindow; interval: ZoomMath.doubleTapInterval }

    TestCase {
        name: "ZoomableImage"
        when: windowShown

        function make() {
            const z = createTemporaryObject(zoomableComponent, window)
            zoomSpy.clear()
            zoomSpy.target = z
            tapSpy.clear()
            tapSpy.target = z
            return z
        }

        function test_doubleTapOnTheCornerKeepsTheEdge() {
            const z = make()
            mouseDoubleClickSequence(z, 0, 0)
            tryCompare(z, "zoomScale", 2.5)
            tryCompare(z, "offsetX", 300)
            tryCompare(z, "offsetY", 600)
            compare(zoomSpy.count, 1)
            compare(zoomSpy.signalArguments[0][0], true)
            // A double tap never counts as a tap: a tap window opened after
            // it closes with none reported.
            tapWindow.restart()
            tryVerify(function() { return !tapWindow.running })
            verify(Barrier.settled())
            compare(tapSpy.count, 0)
            mouseDoubleClickSequence(z, 200, 400)
            // The scale's comparison is fuzzy; the offsets, 300 times larger, settle last.
            tryCompare(z, "offsetX", 0)
            tryCompare(z, "offsetY", 0)
            compare(z.zoomScale, 1)
            compare(zoomSpy.count, 2)
            compare(zoomSpy.signalArguments[1][0], false)
        }

        function test_singleTapWaitsForASecond() {
            const z = make()
            mouseClick(z, 100, 100)
            compare(tapSpy.count, 0)
            tryCompare(tapSpy, "count", 1)
            compare(z.zoomScale, 1)
        }

        function test_pinchLimits() {
            const z = make()
            z.pinchChanged(6)
            compare(z.zoomScale, 4)
            z.pinchEnded()
            z.pinchChanged(0.1)
            compare(z.zoomScale, 1)
            compare(z.offsetX, 0)
            z.pinchEnded()
            // Released just above 1: still not zoomed, no report, and a drag does nothing.
            z.pinchChanged(1.005)
            z.pinchEnded()
            compare(z.zoomed, false)
            compare(zoomSpy.count, 2)
            mouseDrag(z, 200, 400, 80, 80)
            compare(z.offsetX, 0)
            mouseDoubleClickSequence(z, 200, 400)
            tryCompare(z, "zoomScale", 2.5)
        }

        function test_panStaysWithinTheEdges() {
            const z = make()
            z.pinchChanged(2)
            z.pinchEnded()
            mouseDrag(z, 200, 400, 150, -60)
            verify(z.offsetX > 100 && z.offsetY < -30)
            mouseDrag(z, 100, 100, 290, 690)
            compare(z.offsetX, 200)
            compare(z.offsetY, 400)
            // A move shorter than the threshold does not pan.
            const x = z.offsetX
            mouseDrag(z, 200, 400, -6, 0)
            compare(z.offsetX, x)
        }

        function test_ctrlWheelZooms() {
            const z = make()
            mouseWheel(z, 200, 400, 0, 480, Qt.NoButton, Qt.ControlModifier)
            tryVerify(function() { return z.zoomScale > 1.9 && z.zoomScale < 2.1 })
            mouseWheel(z, 200, 400, 0, -2400, Qt.NoButton, Qt.ControlModifier)
            tryCompare(z, "zoomScale", 1)
        }
    }

    TestCase {
        name: "StarAction"
        when: windowShown

        function test_popsOnlyWhenItBecomesStarred() {
            const already = createTemporaryObject(starComponent, window, { isFavorite: true })
            compare(findChild(already, "pop").running, false)
            compare(already.starScale, 1)

            const star = createTemporaryObject(starComponent, window, { isFavorite: false })
            compare(findChild(star, "starLabel").text, "Star")
            compare(star.accessibleName, "Star this photo")
            star.isFavorite = true
            verify(findChild(star, "pop").running)
            compare(findChild(star, "starLabel").text, "Starred")
            compare(star.accessibleName, "Remove star")
            tryCompare(findChild(star, "pop"), "running", false)
            compare(star.starScale, 1)
            compare(star.burst, 1)
            star.isFavorite = false
            compare(findChild(star, "pop").running, false)
        }
    }
}
