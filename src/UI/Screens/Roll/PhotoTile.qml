import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Roll

// A square photo of the grid: the thumbnail, and in its corners either the
// selection mark (while selecting) or the star and the reaction count.
Item {
    id: root

    property string thumbnailUrl
    property string uploaderName
    property string photoCaption
    property int totalReactions: 0
    property bool isSelected: false
    property bool isSelecting: false
    property bool isFavorite: false

    readonly property bool showsSelectionMark: isSelecting
    readonly property bool showsStar: !isSelecting && isFavorite
    readonly property bool showsBadge: !isSelecting && totalReactions >= 1

    signal clicked()
    signal longClicked()

    implicitWidth: 112
    implicitHeight: width

    Accessible.role: Accessible.Button
    Accessible.name: RollTexts.photoLabel(photoCaption, uploaderName)
    Accessible.onPressAction: root.clicked()

    // The corners are cut into the photo's own pixels (no mask, no layer): the
    // ground shows only while it loads or develops, and around a selected photo.
    Rectangle {
        anchors.fill: parent
        visible: root.isSelected || tileImage.status !== LoaderImage.Ready || tileImage.developing
        radius: 8
        antialiasing: true
        color: Theme.surface
    }

    Item {
        id: frame
        objectName: "imageFrame"
        anchors.fill: parent
        anchors.margins: root.isSelected ? 6 : 0
        DevelopingImage {
            id: tileImage
            objectName: "tileImage"
            anchors.fill: parent
            url: root.thumbnailUrl
            contentMode: ContentMode.Fill
            radius: root.isSelected ? 6 : 8
            duration: 1.1
            delay: 0
        }
    }

    // The marks are made only while they show: most tiles scroll by with none,
    // and a tile made in a scrolling frame should cost its photo alone.
    Loader {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 6
        width: 22
        height: 22
        active: root.showsSelectionMark
        sourceComponent: Item {
            objectName: "selectionMark"
            ContinuousShape {
                anchors.fill: parent
                circle: true
                fillColor: root.isSelected ? Theme.gold : Theme.withOpacity(Theme.ink, 0.55)
                strokeColor: root.isSelected ? Theme.clear : Theme.withOpacity(Theme.ivory, 0.5)
                strokeWidth: root.isSelected ? 0 : 1
            }
            SystemSymbol {
                objectName: "checkmark"
                anchors.centerIn: parent
                visible: root.isSelected
                name: "checkmark"
                size: 11
                color: Theme.onGold
            }
        }
    }

    Loader {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 6
        width: 22
        height: 22
        active: root.showsStar
        sourceComponent: Item {
            objectName: "starMark"
            ContinuousShape {
                anchors.fill: parent
                circle: true
                fillColor: Theme.withOpacity(Theme.ink, 0.7)
            }
            SystemSymbol {
                anchors.centerIn: parent
                name: "star.fill"
                size: 10
                color: Theme.gold
            }
        }
    }

    Loader {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 6
        active: root.showsBadge
        sourceComponent: Item {
            objectName: "reactionBadge"
            width: badgeText.implicitWidth + 14
            height: badgeText.implicitHeight + 6
            ContinuousShape {
                anchors.fill: parent
                fillColor: Theme.withOpacity(Theme.ink, 0.7)
            }
            Readout {
                id: badgeText
                objectName: "reactionCount"
                x: 7
                y: 3
                width: implicitWidth
                text: String(root.totalReactions)
                color: Theme.ivory
            }
        }
    }

    // The gold outline of a selected tile, over the whole rounded square.
    Loader {
        anchors.fill: parent
        active: root.isSelected
        sourceComponent: ContinuousShape {
            objectName: "selectedOutline"
            radius: 8
            strokeColor: Theme.gold
            strokeWidth: 2
        }
    }

    PhotoPressArea {
        objectName: "pressArea"
        anchors.fill: parent
        onTapped: root.clicked()
        onLongPressed: root.longClicked()
    }
}
