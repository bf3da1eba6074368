import QtQuick
import Brelic.Shell
import Brelic.Screens.Rolls
import Brelic.Screens.Members
import Brelic.ScreenPictures

// An admin: the invite block and a menu on every other row.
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
        sourceComponent: Component { MembersScreen { overlays: appOverlays; groupId: page.rolls.mine.id } }
        onLoaded: {
            const vm = ScreenPictures.find(item, "viewModel")
            
        }
    }
    OverlayHost {
        anchors.fill: parent
        overlays: appOverlays
    }
}
