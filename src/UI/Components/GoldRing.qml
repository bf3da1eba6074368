import QtQuick
import QtQuick.Shapes
import Brelic.Theme
import Brelic.Components

// A circular progress indicator: the spinner while `progress` is null or
// undefined, otherwise an arc from the top, clockwise, over a full track.
Item {
    id: root
    property var progress: null
    property real size: 40
    property real lineWidth: 4
    property color track: Theme.raised

    readonly property bool determinate: progress !== null && progress !== undefined
    readonly property real clamped: determinate ? Math.min(1, Math.max(0, Number(progress))) : 0
    property real shown: clamped
    Behavior on shown {
        EaseOut {
        }
    }

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    ActivitySpinner {
        objectName: "spinner"
        anchors.fill: parent
        visible: !root.determinate
        color: Theme.gold
    }

    // The rings are centred on the frame's circle (as the shutter's are), so
    // half the line width lies outside the frame; the shape is widened by that
    // much so its layer does not cut it off.
    Shape {
        id: rings
        objectName: "rings"
        readonly property real overhang: Math.ceil(root.lineWidth / 2) + 1
        x: -overhang
        y: -overhang
        width: root.size + 2 * overhang
        height: root.size + 2 * overhang
        visible: root.determinate
        antialiasing: true
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: root.track
            strokeWidth: root.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                objectName: "trackCircle"
                centerX: rings.width / 2; centerY: rings.height / 2
                radiusX: root.size / 2; radiusY: radiusX
                startAngle: 0; sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: root.shown > 0 ? Theme.gold : "transparent"
            strokeWidth: root.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                objectName: "arcCircle"
                centerX: rings.width / 2; centerY: rings.height / 2
                radiusX: root.size / 2; radiusY: radiusX
                startAngle: -90; sweepAngle: 360 * root.shown
            }
        }
    }
}
