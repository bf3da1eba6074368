import QtQuick
import Brelic.Shell
import Brelic.Screens.Profile
import Brelic.ProfilePictures

// The guest dialog filled in: Save account enabled.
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
    Timer {
        interval: 1200
        running: loader.status === Loader.Ready
        onTriggered: {
            const screen = loader.item
            screen.upgradeGuest()
            ProfilePictures.find(host, "guestName").edited("Maya Lindqvist")
            ProfilePictures.find(host, "guestEmail").edited("maya@example.com")
            ProfilePictures.find(host, "guestPassword").edited("secret1")
        }
    }
}
