import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Viewer

// The viewer's top bar: close, the uploader and the photo's time, the "More" menu.
Item {
    id: root
    // The current photo as CarouselUiState.currentPhoto gives it.
    property var photo: ({})
    property bool isSlideshowRunning: false
    // Where the menu opens (the whole screen); the bar itself when unset.
    property Item menuLayer: null

    signal toggleSlideshow()
    signal closeViewer()
    signal deletePhoto()
    signal editCaption()
    signal reportPhoto()

    readonly property bool canDelete: photo.canDelete === true
    readonly property bool canEditCaption: photo.canEditCaption === true
    readonly property bool hasCaption: photo.hasCaption === true

    // The menu goes with the bar.
    onVisibleChanged: if (!visible) menu.close()

    implicitHeight: 60
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.photoScrimTop }
            GradientStop { position: 1; color: Theme.clear }
        }
    }

    IconButton {
        objectName: "closeButton"
        x: 4
        y: 6
        icon: "chevron.left"
        tint: Theme.ivory
        size: 20
        label: "Close"
        onClicked: root.closeViewer()
    }

    Row {
        id: uploader
        objectName: "uploader"
        readonly property real room: root.width - 2 * (4 + 48)
        x: Math.max(52, (root.width - width) / 2)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        UserAvatar {
            anchors.verticalCenter: parent.verticalCenter
            name: root.photo.uploaderName || ""
            photoUrl: root.photo.uploaderPhotoUrl || ""
            size: 32
            seed: root.photo.uploadedBy || ""
            borderColor: Theme.gold
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            QuorText {
                objectName: "uploaderName"
                width: Math.min(implicitWidth, uploader.room - 42)
                text: root.photo.uploaderName || ""
                style: Fonts.style("Manrope-SemiBold", 14, 20, 0)
                color: Theme.ivory
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Readout {
                objectName: "photoTime"
                text: ViewerTexts.relativeTime(root.photo.shownAt || 0)
                color: Theme.ivoryMuted
            }
        }
    }

    ButtonBase {
        id: more
        objectName: "moreButton"
        x: root.width - 4 - 48
        y: 6
        width: 48
        height: 48
        accessibleName: "More"
        hitKind: HitShape.Circle
        onClicked: menu.open()
        SystemSymbol {
            anchors.centerIn: parent
            name: "ellipsis"
            size: 19
            font.weight: Font.DemiBold
            color: Theme.ivory
        }
    }

    MoreMenu {
        id: menu
        objectName: "moreMenu"
        parent: root.menuLayer ? root.menuLayer : root
        anchorItem: more
        entries: ViewerTexts.menuEntries(root.isSlideshowRunning, root.canEditCaption,
                                         root.hasCaption, root.canDelete)
        onChosen: function(action) {
            if (action === "slideshow") root.toggleSlideshow()
            else if (action === "caption") root.editCaption()
            else if (action === "delete") root.deletePhoto()
            else if (action === "report") root.reportPhoto()
        }
    }
}
