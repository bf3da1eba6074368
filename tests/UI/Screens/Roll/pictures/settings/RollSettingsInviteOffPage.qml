import QtQuick
import Brelic.Shell
import Brelic.Screens.Roll
import Brelic.RollSettingsPictures

// Invites turned off: no code row, no turning off; a new code still.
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
            GroupSettingsScreen { overlays: appOverlays; groupId: page.rolls.quiet.id }
        }
    }
    OverlayHost {
        anchors.fill: parent
        overlays: appOverlays
    }
}
