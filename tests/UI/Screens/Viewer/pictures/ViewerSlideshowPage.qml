import QtQuick
import Brelic.Shell
import Brelic.Screens.Viewer
import Brelic.ViewerPictures

// Opened to play a slideshow: the photo alone, bars hidden.
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 2500
    readonly property var roll: ViewerPictures.roll()

    Overlays { id: appOverlays }
    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: Component {
            CarouselScreen {
                overlays: appOverlays
                groupId: page.roll.id
                initialPhotoId: ""
                filterRaw: "all"
                startsInSlideshow: true
            }
        }
    }
    OverlayHost {
        anchors.fill: parent
        overlays: appOverlays
    }
}
