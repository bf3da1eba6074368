import QtQuick
import Brelic.Shell
import Brelic.Screens.Profile
import Brelic.ProfilePictures

// A permanent account: header, switches, sign-out and deletion.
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
}
