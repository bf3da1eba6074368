import QtQuick
import Brelic.Shell

// Tap and long press of a photo: a press held 0.5 s without moving more than
// 10 points long-presses once, as soon as the time is reached; a press that
// ends earlier (and never wandered) taps. Nothing shows while pressing; a
// long press plays a medium impact first.
MouseArea {
    id: area

    readonly property int holdMs: 500
    readonly property real tolerance: 10

    property point origin
    property bool wandered: false
    property bool held: false

    signal tapped()
    signal longPressed()

    function begin(x, y) {
        origin = Qt.point(x, y)
        wandered = false
        held = false
        holdTimer.restart()
    }
    function moveTo(x, y) {
        if (Math.hypot(x - origin.x, y - origin.y) > tolerance) {
            wandered = true
            holdTimer.stop()
        }
    }
    function end() {
        holdTimer.stop()
        if (!held && !wandered)
            tapped()
        held = false
    }

    onPressed: (mouse) => begin(mouse.x, mouse.y)
    onPositionChanged: (mouse) => moveTo(mouse.x, mouse.y)
    onReleased: end()
    onCanceled: {
        holdTimer.stop()
        held = false
    }

    Timer {
        id: holdTimer
        interval: area.holdMs
        onTriggered: {
            area.held = true
            Haptics.impact(Haptics.Medium)
            area.longPressed()
        }
    }
}
