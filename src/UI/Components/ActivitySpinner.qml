import QtQuick
import Brelic.Components

// The indeterminate spinner: eight spokes fading behind the lead one.
Item {
    id: root
    property color color: "white"
    property bool running: visible
    implicitWidth: 20
    implicitHeight: 20

    // The lead spoke moves on eight times a second, on the animation clock.
    property real phase
    readonly property int step: Math.floor(phase) % 8
    NumberAnimation on phase {
        objectName: "spin"
        from: 0
        to: 8
        duration: 1000
        loops: Animation.Infinite
        // Never where no one can see it.
        running: root.running && root.OnScreen.shown
    }
    Repeater {
        model: 8
        Rectangle {
            required property int index
            width: root.width * 0.09
            height: root.height * 0.28
            radius: width / 2
            color: root.color
            x: (root.width - width) / 2
            y: 0
            opacity: 0.25 + 0.75 * (((index - root.step + 8) % 8) / 7)
            transform: Rotation {
                origin.x: width / 2
                origin.y: root.height / 2
                angle: index * 45
            }
        }
    }
}
