import QtQuick
import Brelic.Theme
import Brelic.Components

// A thin horizontal progress bar across the width offered.
Item {
    id: root
    property real fraction: 0
    readonly property real clamped: Math.min(1, Math.max(0, fraction))
    property real shown: clamped
    Behavior on shown {
        EaseOut {
        }
    }

    implicitWidth: 320
    implicitHeight: 4
    height: 4

    ContinuousShape {
        anchors.fill: parent
        fillColor: Theme.raised
    }
    ContinuousShape {
        objectName: "fill"
        height: parent.height
        width: root.width * root.shown
        visible: width > 0
        fillColor: Theme.gold
    }
}
