import QtQuick
import Brelic.Theme
import Brelic.Components

// Fades its content in while rising `distance` points into place, once, `delay`
// seconds after it first comes on screen.
Item {
    id: root
    property real delay: 0
    property real distance: 18
    property real progress: 0
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        objectName: "riseContent"
        width: root.width
        height: root.height
        opacity: root.progress
        transform: Translate { y: (1 - root.progress) * root.distance }
    }

    SequentialAnimation {
        id: entrance
        objectName: "entrance"
        PauseAnimation { duration: Math.max(0, root.delay * 1000) }
        NumberAnimation {
            target: root
            property: "progress"
            to: 1
            duration: 700
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.designCurve
        }
        // The curve's end lands a hair short of 1; settle exactly in place.
        PropertyAction { target: root; property: "progress"; value: 1 }
    }

    // On the next turn, once the creator has set delay, distance and progress;
    // a screen made ahead of being shown waits until it is.
    function begin() {
        if (progress === 0 && OnScreen.shown)
            entrance.start()
    }
    Timer {
        id: firstTurn
        interval: 0
        running: true
        onTriggered: root.begin()
    }
    readonly property bool onScreen: OnScreen.shown
    onOnScreenChanged: if (onScreen && !firstTurn.running && !entrance.running) root.begin()
}
