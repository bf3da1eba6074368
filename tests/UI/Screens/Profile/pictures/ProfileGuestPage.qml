import QtQuick
import Brelic.Shell
import Brelic.Screens.Profile
import Brelic.ProfilePictures

// A guest: the block that keeps the account under the header.
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 3000

    Overlays { id: appOverlays }
    Loader {
        id: loader
        anchors.fill: parent
        active: ProfilePictures.guest()
        sourceComponent: Component { ProfileScreen { overlays: appOverlays } }
    }
    OverlayHost {
        id: host
        anchors.fill: parent
        overlays: appOverlays
    }
}
