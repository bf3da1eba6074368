import QtQuick
import Brelic.Shell
import Brelic.Screens.Roll
import Brelic.RollFixture

// A roll with nobody's photos yet.
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 3000
    readonly property var roll: RollFixture.myRoll("Porto, just us")

    Overlays { id: appOverlays }
    Loader {
        anchors.fill: parent
        sourceComponent: Component { GroupScreen { overlays: appOverlays; groupId: page.roll.id } }
    }
    OverlayHost { anchors.fill: parent; overlays: appOverlays }
}
