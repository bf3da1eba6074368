import QtQuick

// The rule-of-thirds grid: two vertical and two horizontal hairlines in white
// at 0.35. Takes no touches.
Item {
    id: grid
    enabled: false

    Repeater {
        model: 2
        Rectangle {
            required property int index
            x: grid.width * (index + 1) / 3 - 0.5
            width: 1
            height: grid.height
            color: Qt.rgba(1, 1, 1, 0.35)
        }
    }
    Repeater {
        model: 2
        Rectangle {
            required property int index
            y: grid.height * (index + 1) / 3 - 0.5
            width: grid.width
            height: 1
            color: Qt.rgba(1, 1, 1, 0.35)
        }
    }
}
