import QtQuick
import Brelic.Theme
import Brelic.Screens.Viewer

// Shows its content filling the view and lets it be zoomed and panned: pinch
// (or Ctrl + wheel, or a trackpad pinch) between 1 and maxScale, a double tap
// to 2.5 about the tapped point and back, a one-finger pan while zoomed that
// never uncovers the space beyond the content's edges.
Item {
    id: root

    property real maxScale: 4.0
    default property alias content: frame.data

    // A single tap, once no second tap can follow.
    signal tapped()
    // Whenever the zoomed state flips (not for the state it starts in).
    signal zoomChanged(bool zoomed)

    property real zoomScale: 1.0
    property real pinchBase: 1.0
    property real offsetX: 0
    property real offsetY: 0
    property real panBaseX: 0
    property real panBaseY: 0
    readonly property bool zoomed: ZoomMath.zoomed(zoomScale)
    onZoomedChanged: root.zoomChanged(zoomed)

    function doubleTapAt(x, y) {
        const z = ZoomMath.doubleTapAt(width, height, zoomScale, offsetX, offsetY, x, y)
        settle.stop()
        scaleTo.to = z.scale
        xTo.to = z.x
        yTo.to = z.y
        settle.start()
        // The bases take the end values at once: the next gesture starts there.
        panBaseX = z.x
        panBaseY = z.y
        pinchBase = z.scale
    }
    // Back to the whole picture at once (a page that left the screen).
    function reset() {
        settle.stop()
        zoomScale = 1
        offsetX = 0
        offsetY = 0
        pinchBase = 1
        panBaseX = 0
        panBaseY = 0
    }
    // m: magnification since the pinch began.
    function pinchChanged(m) {
        settle.stop()
        const z = ZoomMath.pinchBy(width, height, zoomScale, offsetX, offsetY, m, pinchBase, maxScale)
        zoomScale = z.scale
        offsetX = z.x
        offsetY = z.y
    }
    function pinchEnded() {
        pinchBase = zoomScale
        panBaseX = offsetX
        panBaseY = offsetY
    }
    function panChanged(tx, ty) {
        const p = ZoomMath.panBy(width, height, zoomScale, panBaseX, panBaseY, tx, ty)
        offsetX = p.x
        offsetY = p.y
    }
    function panEnded() {
        panBaseX = offsetX
        panBaseY = offsetY
    }

    Item {
        id: frame
        objectName: "zoomFrame"
        width: root.width
        height: root.height
        transform: [
            Scale {
                origin.x: frame.width / 2
                origin.y: frame.height / 2
                xScale: root.zoomScale
                yScale: root.zoomScale
            },
            Translate {
                x: root.offsetX
                y: root.offsetY
            }
        ]
    }

    ParallelAnimation {
        id: settle
        NumberAnimation { id: scaleTo; target: root; property: "zoomScale"; duration: 350; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.designCurve }
        NumberAnimation { id: xTo; target: root; property: "offsetX"; duration: 350; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.designCurve }
        NumberAnimation { id: yTo; target: root; property: "offsetY"; duration: 350; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.designCurve }
    }

    Timer {
        id: singleTap
        interval: ZoomMath.doubleTapInterval
        onTriggered: root.tapped()
    }

    // A second tap close by within the double-click time is a double tap;
    // a lone tap is reported once that time has passed.
    property point firstTap
    TapHandler {
        objectName: "taps"
        onTapped: function(point) {
            const p = point.position
            const near = Math.abs(p.x - root.firstTap.x) <= 40 && Math.abs(p.y - root.firstTap.y) <= 40
            if (singleTap.running && near) {
                singleTap.stop()
                root.doubleTapAt(p.x, p.y)
            } else {
                root.firstTap = p
                singleTap.restart()
            }
        }
    }

    PinchHandler {
        objectName: "pinch"
        target: null
        onActiveScaleChanged: if (active) root.pinchChanged(activeScale)
        onActiveChanged: if (!active) root.pinchEnded()
    }

    // The desktop's pinch: Ctrl and the wheel.
    WheelHandler {
        objectName: "wheelZoom"
        target: null
        acceptedModifiers: Qt.ControlModifier
        onWheel: function(event) {
            root.pinchBase = root.zoomScale
            root.pinchChanged(Math.pow(2, event.angleDelta.y / 480))
            root.pinchEnded()
        }
    }

    DragHandler {
        id: pan
        objectName: "pan"
        target: null
        enabled: root.zoomed
        dragThreshold: 10
        onTranslationChanged: if (active) root.panChanged(translation.x, translation.y)
        onActiveChanged: if (!active) root.panEnded()
    }
}
