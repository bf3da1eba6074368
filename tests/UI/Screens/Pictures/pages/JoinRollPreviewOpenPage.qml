import QtQuick
import Brelic.Shell
import Brelic.Screens.Rolls
import Brelic.Screens.Members
import Brelic.ScreenPictures

// The preview of a roll Maya is in already.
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
        sourceComponent: Component { JoinGroupScreen { initialCode: page.rolls.joined.code } }
        onLoaded: {
            const vm = ScreenPictures.find(item, "viewModel")
            
        }
    }
    OverlayHost {
        anchors.fill: parent
        overlays: appOverlays
    }
}
