import QtQuick
import Brelic.Components

// A rounded rectangle (continuous corners) or circle in this item's frame, with a
// stroke centred on the outline that may reach half its width outside the frame.
Item {
    id: root
    property real radius: -1 // below 0: a capsule
    property bool circle: false
    property color fillColor: "transparent"
    property var fillStops: []
    property bool fillVertical: true
    property color strokeColor: "transparent"
    property real strokeWidth: 0

    ContinuousShapeItem {
        readonly property real pad: Math.ceil(root.strokeWidth / 2) + 1
        x: -pad
        y: -pad
        width: root.width + 2 * pad
        height: root.height + 2 * pad
        margin: pad
        radius: root.radius
        circle: root.circle
        fillColor: root.fillColor
        fillStops: root.fillStops
        fillVertical: root.fillVertical
        strokeColor: root.strokeColor
        strokeWidth: root.strokeWidth
    }
}
