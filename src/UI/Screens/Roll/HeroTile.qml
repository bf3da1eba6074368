import QtQuick
import Qt5Compat.GraphicalEffects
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

    ContinuousShape {
        id: mask
        anchors.fill: parent
        radius: 12
        fillColor: Theme.surface
        visible: false
    }

    Item {
        anchors.fill: parent
        layer.enabled: true
        layer.effect: OpacityMask { maskSource: mask }

        Rectangle {
            anchors.fill: parent
            color: Theme.surface
        }
        DevelopingImage {
            objectName: "heroImage"
            anchors.fill: parent
            url: root.imageUrl
            contentMode: ContentMode.Fill
            duration: 1.1
            delay: 0
            downsample: 1400
        }
        Rectangle {
            anchors.fill: parent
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
