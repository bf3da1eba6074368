import QtQuick
import QtQuick.Layouts
import Brelic.Theme
import Brelic.Components
import Brelic.Shell
import Brelic.Screens.Camera

// The library picker, the shutter and the lens flip.
Item {
    id: bar
    required property CameraContentModel model

    implicitHeight: 84 + 56

    PhotoPicker {
        id: picker
        objectName: "photoPicker"
        multiple: true
        onPicked: (urls) => bar.model.stagePicks(urls)
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 32
        anchors.rightMargin: 32
        anchors.topMargin: 28
        anchors.bottomMargin: 28

        RoundCameraButton {
            objectName: "libraryButton"
            symbol: "photo.on.rectangle"
            busy: bar.model.staging
            isEnabled: !bar.model.staging
            onClicked: picker.open()
        }
        Item { Layout.fillWidth: true; height: 1 }
        Shutter {
            objectName: "shutter"
            size: 84
            pulsing: bar.model.shutterReady
            label: "Take photo"
            opacity: bar.model.shutterReady ? 1 : 0.5
            onClicked: if (bar.model.shutterReady) bar.model.shutterPressed()
        }
        Item { Layout.fillWidth: true; height: 1 }
        RoundCameraButton {
            objectName: "flipButton"
            symbol: "arrow.triangle.2.circlepath.camera"
            accessibleName: "Flip camera"
            onClicked: bar.model.flipLens()
        }
    }
}
