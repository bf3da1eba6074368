import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Roll

// The wide photo that leads a day: the full image developing in, a darkening
// towards the bottom and the caption naming who took it.
Item {
    id: root

    property string imageUrl
    property string uploaderName
    property string photoCaption
    property int starCount: 0
    readonly property string captionText: RollTexts.heroCaption(starCount, uploaderName)

    signal clicked()
    signal longClicked()

    implicitWidth: 350
    implicitHeight: width / 1.71

    Accessible.role: Accessible.Button
    Accessible.name: RollTexts.photoLabel(photoCaption, uploaderName)
    Accessible.onPressAction: root.clicked()

    // The corners are cut into the photo's own pixels (no mask, no layer): the
    // ground shows only while it loads or develops.
    Item {
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            visible: heroImage.status !== LoaderImage.Ready || heroImage.developing
            radius: 12
            antialiasing: true
            color: Theme.surface
        }
        DevelopingImage {
            id: heroImage
            objectName: "heroImage"
            anchors.fill: parent
            url: root.imageUrl
            contentMode: ContentMode.Fill
            radius: 12
            duration: 1.1
            delay: 0
            downsample: 1400
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            antialiasing: true
            gradient: Gradient {
                GradientStop { position: 0.5; color: Theme.clear }
                GradientStop { position: 1.0; color: Theme.withOpacity(Theme.ink, 0.85) }
            }
        }
        Row {
            x: 14
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            width: parent.width - 14 - 14
            spacing: 8
            SystemSymbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "star.fill"
                size: 12
                color: Theme.gold
            }
            Readout {
                objectName: "heroCaption"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 12 - 8
                text: root.captionText
                color: Theme.ivory
            }
        }
    }

    PhotoPressArea {
        objectName: "pressArea"
        anchors.fill: parent
        onTapped: root.clicked()
        onLongPressed: root.longClicked()
    }
}
