import QtQuick
import Brelic.Shell
import Brelic.Screens.Rolls
import Brelic.Screens.Members
import Brelic.ScreenPictures

// The ready dialog: QR code of the join link, the code chip, share and Later.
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
            vm.setName("Beach Day"); vm.create()
        }
    }
    OverlayHost {
        anchors.fill: parent
        overlays: appOverlays
    }
}
