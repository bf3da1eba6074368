import QtQuick
import Qt5Compat.GraphicalEffects
import Brelic.Theme
import Brelic.Components

// Three instant prints that drop into place one after another, tilted, above a
// fade into the ink ground along the bottom 120 points.
Item {
    id: root
    implicitWidth: 390
    implicitHeight: 360
    clip: false

    readonly property real ox: width / 2 - 75
    readonly property real oy: height / 2 - 95

    component Print: Item {
        id: print
        property var stops: []
        property real endRadius: 178
        property real rotationDegrees: 0
        property real restX: 0
        property real restY: 0
        property real delay: 0
        property real p: 0

        width: 150
        height: 190
        x: restX
        y: restY + (1 - p) * 40
        opacity: p
        rotation: rotationDegrees * p
        scale: 0.92 + 0.08 * p

        DropShadow {
            anchors.fill: paper
            source: paper
            transparentBorder: true
            verticalOffset: 12
            radius: 24
            samples: 49
            color: Qt.rgba(0, 0, 0, 0.55)
        }
        Item {
            id: paper
            anchors.fill: parent
            ContinuousShape {
                anchors.fill: parent
                radius: 6
                fillColor: Theme.ivory
            }
            Canvas {
                x: 7
                y: 7
                width: parent.width - 14
                height: parent.height - 7 - 28
                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    var g = ctx.createRadialGradient(0, 0, 0, 0, 0, print.endRadius)
                    for (var i = 0; i < print.stops.length; ++i)
                        g.addColorStop(print.stops[i][0], print.stops[i][1])
                    ctx.fillStyle = g
                    ctx.beginPath()
                    ctx.roundedRect(0, 0, width, height, 2, 2)
                    ctx.fill()
                }
            }
            Readout {
                anchors.right: parent.right
                anchors.rightMargin: 11
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 9
                text: "06 09 26"
                color: Theme.goldDeep
                alignment: Text.AlignLeft
            }
        }

        SequentialAnimation {
            id: entry
            PauseAnimation { duration: print.delay * 1000 }
            NumberAnimation {
                target: print
                property: "p"
                to: 1
                duration: 900
                easing.type: Easing.BezierSpline
                easing.bezierCurve: Theme.designCurve
            }
        }
        Component.onCompleted: if (p === 0) entry.start()
    }

    Print {
        objectName: "print1"
        stops: [[0, "#9AC6E8"], [0.4, "#2F5F8A"], [1, "#0D1B2A"]]
        endRadius: 178
        rotationDegrees: -11
        restX: root.ox - 82
        restY: root.oy - 20
        delay: 0.08
    }
    Print {
        objectName: "print2"
        stops: [[0, "#F8E2A8"], [0.3, "#D59A3F"], [0.7, "#5A2D0C"], [1, "#1A0C05"]]
        endRadius: 178
        rotationDegrees: 9
        restX: root.ox + 70
        restY: root.oy - 44
        delay: 0.22
    }
    Print {
        objectName: "print3"
        stops: [[0, "#F2C27B"], [0.35, "#B9642C"], [1, "#2C1810"]]
        endRadius: 185
        rotationDegrees: -2
        restX: root.ox - 6
        restY: root.oy + 24
        delay: 0.38
    }
    Rectangle {
        objectName: "fade"
        anchors.bottom: parent.bottom
        width: root.width
        height: 120
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.clear }
            GradientStop { position: 1; color: Theme.ink }
        }
    }
}
