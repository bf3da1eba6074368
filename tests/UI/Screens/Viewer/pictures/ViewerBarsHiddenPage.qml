import QtQuick
import Brelic.Shell
import Brelic.Screens.Viewer
import Brelic.ViewerPictures

// A tap on the photo hid the bars.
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
    Timer {
        interval: 600
        running: loader.status === Loader.Ready && loader.item.hasCurrent
        onTriggered: loader.item.controlsVisible = false
    }
    OverlayHost {
        anchors.fill: parent
        overlays: appOverlays
    }
}
