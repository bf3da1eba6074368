import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Roll

// A photo still in the upload queue: its local preview under a veil, the
// upload ring (or "Failed") and a button that cancels the upload.
Item {
    id: root

    property real progress: 0
    property bool isFailed: false
    property string localUri

    readonly property real shownProgress: RollTexts.pendingProgress(progress)

    signal cancel()

    implicitWidth: 112
    implicitHeight: width

    // The corners are cut into the preview's own pixels (no mask, no layer).
    Item {
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            radius: 8
            antialiasing: true
            color: Theme.surface
        }
        LocalImage {
            objectName: "preview"
            anchors.fill: parent
            url: root.localUri
            contentMode: ContentMode.Fill
            radius: 8
            downsample: 400
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            antialiasing: true
            color: Theme.withOpacity(Theme.ink, 0.55)
        }
        Readout {
            objectName: "failedText"
            anchors.centerIn: parent
            width: implicitWidth
            visible: root.isFailed
            text: "Failed"
            color: Theme.ivory
        }
        GoldRing {
            objectName: "uploadRing"
            anchors.centerIn: parent
            visible: !root.isFailed
            progress: root.shownProgress
            size: 34
            lineWidth: 3
            track: Theme.withOpacity(Theme.ivory, 0.2)
        }
    }

    ButtonBase {
        id: cancelButton
        objectName: "cancelButton"
        anchors.top: parent.top
        anchors.right: parent.right
        width: 28
        height: 28
        accessibleName: "Cancel upload"
        onClicked: root.cancel()
        PlainPressStyle {
            anchors.fill: parent
            pressed: cancelButton.down
            SystemSymbol {
                anchors.centerIn: parent
                name: "xmark"
                size: 13
                color: Theme.ivory
            }
        }
    }
}
