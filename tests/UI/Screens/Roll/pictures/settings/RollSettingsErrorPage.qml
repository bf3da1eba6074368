import QtQuick
import Brelic.Shell
import Brelic.Screens.Roll
import Brelic.RollSettingsPictures

// A refused name: the error box with Dismiss above the rows.
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 3000
    readonly property var rolls: RollSettingsPictures.rolls()

    Overlays { id: appOverlays }
    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: Component {
            GroupSettingsScreen { overlays: appOverlays; groupId: page.rolls.mine.id }
        }
    }
    OverlayHost {
        anchors.fill: parent
        overlays: appOverlays
    }
    Timer {
        interval: 1200
        running: loader.status === Loader.Ready
        onTriggered: {
            const screen = loader.item
            RollSettingsPictures.find(screen, "viewModel").rename("A name far too long for any roll, even a very good one")
        }
    }
}
