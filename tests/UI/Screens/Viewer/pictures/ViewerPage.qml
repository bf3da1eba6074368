import QtQuick
import Brelic.Shell
import Brelic.Screens.Viewer
import Brelic.ViewerPictures

// The newest photo with its bars: caption, stars, reactions (one of them Maya's).
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 3500
    readonly property var roll: ViewerPictures.roll()

    Overlays { id: appOverlays }
    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: Component {
            CarouselScreen {
                overlays: appOverlays
                groupId: page.roll.id
                initialPhotoId: page.roll.photos[0]
                filterRaw: "all"
            }
        }
    }
    OverlayHost {
        anchors.fill: parent
        overlays: appOverlays
    }
}
