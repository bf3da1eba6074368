import QtQuick
import Brelic.Shell
import Brelic.Screens.Rolls
import Brelic.Screens.Members
import Brelic.ScreenPictures

// A typed code: Find roll enabled.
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
            vm.editCode("ga7x2m")
        }
    }
    OverlayHost {
        anchors.fill: parent
        overlays: appOverlays
    }
}
