import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Viewer

// The star: pops and throws a ring when the photo becomes starred while shown.
ButtonBase {
    id: root
    property bool isFavorite: false

    property real starScale: 1.0
    property real burst: 0
    // The value last seen; undefined until the first look.
    property var wasFavorite: undefined

    accessibleName: ViewerTexts.starAccessibleName(isFavorite)
    width: 64
    implicitWidth: 64
    implicitHeight: column.implicitHeight

    function observe() {
        if (root.wasFavorite === false && root.isFavorite === true)
            pop.restart()
        root.wasFavorite = root.isFavorite
    }
    onIsFavoriteChanged: observe()
    Component.onCompleted: observe()

    ParallelAnimation {
        id: pop
        objectName: "pop"
        SequentialAnimation {
            PropertyAction { target: root; property: "burst"; value: 0 }
            NumberAnimation { target: root; property: "burst"; to: 1; duration: 700; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.designCurve }
        }
        SequentialAnimation {
            PropertyAction { target: root; property: "starScale"; value: 0.6 }
            NumberAnimation { target: root; property: "starScale"; to: 1.25; duration: 220; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.designCurve }
            NumberAnimation { target: root; property: "starScale"; to: 1.0; duration: 260; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.designCurve }
        }
    }

    PlainPressStyle {
        anchors.fill: parent
        pressed: root.down
        Column {
            id: column
            width: 64
            spacing: 6
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48
                height: 48
                Rectangle {
                    objectName: "burstRing"
                    anchors.fill: parent
                    visible: root.burst > 0 && root.burst < 1
                    radius: 24
                    color: "transparent"
                    border.width: 1.5
                    border.color: Theme.gold
                    opacity: (1 - root.burst) * 0.9
                    scale: root.burst * 1.8 + 0.4
                    antialiasing: true
                }
                Rectangle {
                    objectName: "starDisc"
                    anchors.fill: parent
                    radius: 24
                    color: root.isFavorite ? Theme.withOpacity(Theme.gold, 0.14) : "transparent"
                    border.width: 1
                    border.color: root.isFavorite ? Theme.gold : Theme.withOpacity(Theme.ivory, 0.2)
                    antialiasing: true
                }
                SystemSymbol {
                    objectName: "starGlyph"
                    anchors.centerIn: parent
                    name: root.isFavorite ? "star.fill" : "star"
                    size: 19
                    font.weight: Font.DemiBold
                    color: root.isFavorite ? Theme.gold : Theme.ivory
                    scale: root.starScale
                }
            }
            Readout {
                objectName: "starLabel"
                anchors.horizontalCenter: parent.horizontalCenter
                text: ViewerTexts.starLabel(root.isFavorite)
                color: root.isFavorite ? Theme.gold : Theme.ivoryMuted
            }
        }
    }
}
