import QtQuick
import Brelic.Theme
import Brelic.Components

// The bar over the bottom of the roll: gallery upload, the shutter, members.
Item {
    id: bar
    signal pickPhotos()
    signal takePhoto()
    signal openMembers()

    height: 56 + 76 + 16

    component RingButton: ButtonBase {
        id: button
        property string icon
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        hitKind: HitShape.Circle
        PlainPressStyle {
            anchors.fill: parent
            pressed: button.down
            RingGlyph { icon: button.icon }
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.withOpacity(Theme.ink, 0) }
            GradientStop { position: 0.7; color: Theme.ink }
        }
    }
    // The bar takes the taps that land on it, not the rows beneath.
    MouseArea { anchors.fill: parent }

    Row {
        y: 56
        height: 76
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 40

        RingButton {
            objectName: "pickerButton"
            icon: "photo.on.rectangle"
            accessibleName: "Upload from gallery"
            onClicked: bar.pickPhotos()
        }
        Shutter {
            objectName: "shutter"
            anchors.verticalCenter: parent.verticalCenter
            size: 76
            pulsing: true
            label: "Take photo"
            onClicked: bar.takePhoto()
        }
        RingButton {
            objectName: "bottomMembersButton"
            icon: "person.2.fill"
            accessibleName: "Members"
            onClicked: bar.openMembers()
        }
    }
}
