import QtQuick

// What a cover in these tests makes by its address: it cannot be made
// without the label its cover passes it.
Rectangle {
    required property string label
    property int keys: 0
    color: "black"
    Keys.onPressed: keys++
}
