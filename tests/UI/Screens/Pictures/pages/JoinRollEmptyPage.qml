import QtQuick
import Brelic.Shell
import Brelic.Screens.Rolls
import Brelic.Screens.Members
import Brelic.ScreenPictures

// The join screen without a code.
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 2600
    readonly property var rolls: ScreenPictures.rolls()

    Overlays { id: appOverlays }
    Loader {
        anchors.fill: parent
        active: ScreenPictures.signedIn(true)
        sourceComponent: Component { JoinGroupScreen {} }
        onLoaded: {
            const vm = ScreenPictures.find(item, "viewModel")
            
        }
    }
    OverlayHost {
        anchors.fill: parent
        overlays: appOverlays
    }
}
