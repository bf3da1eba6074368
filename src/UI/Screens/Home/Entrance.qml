import QtQuick
import Brelic.Theme

// RiseIn's entrance (fade in while rising `distance` points, once, after
// `delay` seconds), started at creation rather than on a later turn: list rows
// and the empty home can be destroyed within the turn they were made in, and
// a deferred start must not outlive them.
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
        width: root.width
        height: root.height
        opacity: root.progress
        transform: Translate { y: (1 - root.progress) * root.distance }
    }

    SequentialAnimation {
        id: entrance
        PauseAnimation { duration: Math.max(0, root.delay * 1000) }
        NumberAnimation {
            target: root
            property: "progress"
            to: 1
            duration: 700
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.designCurve
        }
        PropertyAction { target: root; property: "progress"; value: 1 }
    }

    Component.onCompleted: if (progress === 0) entrance.start()
}
