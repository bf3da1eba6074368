import QtQuick
import Brelic.Shell
import Brelic.Screens.Roll
import Brelic.RollFixture

// Before anything arrived: the header alone, no title or counts, the bottom bar.
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 1500

    Overlays { id: appOverlays }
    Loader {
        anchors.fill: parent
        // A screen whose roll is not known yet never starts its streams.
        active: RollFixture.myUid.length > 0
        sourceComponent: Component { GroupScreen { overlays: appOverlays; groupId: "" } }
    }
    OverlayHost { anchors.fill: parent; overlays: appOverlays }
}
