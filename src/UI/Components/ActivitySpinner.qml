import QtQuick

// The indeterminate spinner: eight spokes fading behind the lead one.
Item {
    id: root
    property color color: "white"
    property bool running: visible
    implicitWidth: 20
    implicitHeight: 20

    property int step: 0
    Timer {
        interval: 1000 / 8
        repeat: true
        running: root.running
        onTriggered: root.step = (root.step + 1) % 8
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
