import QtQuick
import Brelic.Shell
import Brelic.Screens.Profile
import Brelic.ProfilePictures

// A refused name: the error banner with Dismiss.
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 3000

    Overlays { id: appOverlays }
    Loader {
        id: loader
        anchors.fill: parent
        active: ProfilePictures.member("Maya Lindqvist")
        sourceComponent: Component { ProfileScreen { overlays: appOverlays } }
    }
    OverlayHost {
        id: host
        anchors.fill: parent
        overlays: appOverlays
    }
    Timer {
        interval: 1200
        running: loader.status === Loader.Ready
        onTriggered: {
            const screen = loader.item
            const vm = ProfilePictures.find(screen, "viewModel")
            vm.updateName("   ")
        }
    }
}
