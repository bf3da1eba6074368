import QtQuick
import Brelic.Shell
import Brelic.Screens.Rolls
import Brelic.Screens.Members
import Brelic.ScreenPictures

// A failed create (signed out): the inline error above the button.
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 2600
    readonly property var rolls: ScreenPictures.rolls()

    Overlays { id: appOverlays }
    Loader {
        anchors.fill: parent
        active: ScreenPictures.signedIn(false)
        sourceComponent: Component { CreateGroupScreen { overlays: appOverlays } }
        onLoaded: {
            const vm = ScreenPictures.find(item, "viewModel")
            vm.setName("Goa Trip 2026"); vm.create()
        }
    }
    OverlayHost {
        anchors.fill: parent
        overlays: appOverlays
    }
}
