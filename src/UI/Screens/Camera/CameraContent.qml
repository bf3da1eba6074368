import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Camera

// The in-app viewfinder over a live, full-bleed preview. Drives its own
// camera: configured when it comes on screen, stopped when it goes.
Item {
    id: content
    signal close()
    signal photoCaptured(url fileUrl, real capturedAt)
    signal pickFromGallery(var urls)

    readonly property alias model: viewfinder
    // Takes the picks whose staging outlives the viewfinder.
    property CameraViewModel uploads: null
    readonly property var camera: viewfinder.camera

    CameraContentModel {
        id: viewfinder
        objectName: "viewfinderModel"
        uploads: content.uploads
        onPhotoCaptured: (fileUrl, capturedAt) => content.photoCaptured(fileUrl, capturedAt)
        onPickFromGallery: (urls) => content.pickFromGallery(urls)
    }

    Component.onCompleted: viewfinder.appear()
    Component.onDestruction: viewfinder.disappear()

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    CameraPreview {
        id: preview
        objectName: "preview"
        anchors.fill: parent
        visible: content.camera.isAvailable
        session: content.camera.session
        onLayerReady: (layer) => content.camera.previewLayer = layer

        PinchArea {
            objectName: "pinchArea"
            anchors.fill: parent
            enabled: preview.visible
            onPinchUpdated: (pinch) => viewfinder.pinchChanged(pinch.scale)
            onPinchFinished: viewfinder.pinchEnded()

            MouseArea {
                objectName: "tapArea"
                anchors.fill: parent
                onClicked: (mouse) => viewfinder.tap(Qt.point(mouse.x, mouse.y))
                // The desktop has no pinch: the wheel zooms as one would.
                onWheel: (wheel) => {
                    viewfinder.pinchChanged(Math.pow(1.0015, wheel.angleDelta.y))
                    viewfinder.pinchEnded()
                }
            }
        }
    }

    Column {
        objectName: "unavailable"
        anchors.centerIn: parent
        visible: !content.camera.isAvailable
        spacing: 8
        QuorText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Camera unavailable"
            style: Fonts.style("CormorantGaramond-MediumItalic", 22, 26, 0)
            color: Theme.ivory
        }
        QuorText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "You can still add photos from your library."
            style: Fonts.style("Manrope-Regular", 13, 18, 0)
            color: Theme.muted
        }
    }

    ViewfinderGrid {
        objectName: "grid"
        anchors.fill: parent
        visible: viewfinder.showGrid
    }

    ViewfinderBrackets {
        objectName: "brackets"
        anchors.fill: parent
    }

    Rectangle {
        id: marker
        objectName: "focusMarker"
        readonly property bool shown: viewfinder.hasFocusPoint
        x: viewfinder.focusPoint.x - 38
        y: viewfinder.focusPoint.y - 38
        width: 76
        height: 76
        radius: 38
        color: "transparent"
        border.color: Theme.gold
        border.width: 1.5
        enabled: false
        opacity: 0
        visible: opacity > 0
        // Shown at once; fades out where it was.
        onShownChanged: {
            if (shown) {
                fadeOut.stop()
                opacity = 1
            } else {
                fadeOut.start()
            }
        }
        EaseOut {
            id: fadeOut
            target: marker
            property: "opacity"
            to: 0
        }
    }

    Rectangle {
        objectName: "zoomReadout"
        visible: viewfinder.showsZoomReadout
        enabled: false
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height / 2 + 120 - height / 2
        width: zoomText.implicitWidth + 24
        height: zoomText.implicitHeight + 12
        radius: height / 2
        color: Theme.withOpacity(Theme.ink, 0.55)
        Readout {
            id: zoomText
            objectName: "zoomText"
            anchors.centerIn: parent
            text: viewfinder.zoomText
            color: Theme.gold
        }
    }

    Item {
        objectName: "countdownOverlay"
        anchors.fill: parent
        visible: viewfinder.countdown >= 1
        enabled: false
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.25)
        }
        QuorText {
            objectName: "countdownText"
            anchors.centerIn: parent
            text: String(viewfinder.countdown)
            style: Fonts.style("CormorantGaramond-MediumItalic", 120, 144, 0)
            color: Theme.gold
        }
    }

    ViewfinderTopBar {
        objectName: "topBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        model: viewfinder
        onClose: content.close()
    }

    ViewfinderBottomBar {
        objectName: "bottomBar"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        model: viewfinder
    }
}
