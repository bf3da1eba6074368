import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Home

// How many of the person's photos still wait to upload.
Item {
    id: root
    property int count: 0

    implicitWidth: 342
    implicitHeight: Math.max(7, label.implicitHeight) + 24

    ContinuousShape {
        anchors.fill: parent
        radius: 12
        fillColor: Theme.raised
    }
    Row {
        x: 16
        width: root.width - 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Rectangle {
            width: 7
            height: 7
            radius: 3.5
            color: Theme.gold
            antialiasing: true
            anchors.verticalCenter: parent.verticalCenter
        }
        Readout {
            id: label
            objectName: "text"
            width: parent.width - 17
            anchors.verticalCenter: parent.verticalCenter
            text: HomeTexts.pendingUploads(root.count)
            color: Theme.ivoryMuted
        }
    }
}
