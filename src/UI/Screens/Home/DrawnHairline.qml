import QtQuick
import Brelic.Theme
import Brelic.Components

// The header's gold rule, drawn from the leading edge once per instance.
Item {
    id: root
    property real progress: 0

    implicitWidth: 342
    implicitHeight: 1

    HairlineRule {
        width: root.width
        transform: Scale { origin.x: 0; xScale: root.progress; yScale: 1 }
    }

    SequentialAnimation {
        id: draw
        PauseAnimation { duration: 200 }
        NumberAnimation {
            target: root
            property: "progress"
            to: 1
            duration: 900
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.designCurve
        }
        PropertyAction { target: root; property: "progress"; value: 1 }
    }
    Component.onCompleted: if (progress === 0) draw.start()
}
