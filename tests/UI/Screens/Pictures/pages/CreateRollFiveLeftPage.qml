import QtQuick
import Brelic.Shell
import Brelic.Screens.Rolls
import Brelic.Screens.Members
import Brelic.ScreenPictures

// The name five characters from its limit.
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
        sourceComponent: Component { CreateGroupScreen { overlays: appOverlays } }
        onLoaded: {
            const vm = ScreenPictures.find(item, "viewModel")
            vm.setName("Goa Trip with the whole family and friends 26"); vm.setDescription("Beach days, late dinners.")
        }
    }
    OverlayHost {
        anchors.fill: parent
        overlays: appOverlays
    }
}
