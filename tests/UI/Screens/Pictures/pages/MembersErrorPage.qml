import QtQuick
import Brelic.Shell
import Brelic.Screens.Rolls
import Brelic.Screens.Members
import Brelic.ScreenPictures

// A refused removal: the error card with Dismiss.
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
        sourceComponent: Component { MembersScreen { overlays: appOverlays; groupId: page.rolls.joined.id } }
        onLoaded: {
            const vm = ScreenPictures.find(item, "viewModel")
            vm.removeMember(page.rolls.eve)
        }
    }
    OverlayHost {
        anchors.fill: parent
        overlays: appOverlays
    }
}
