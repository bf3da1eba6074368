import QtQuick
import Brelic.Shell
import Brelic.Screens.Roll
import Brelic.RollFixture
import "RollSeed.js" as Seed

// Two days: each led by its label and its hero (the most starred, else the
// newest), the others as tiles with stars and reaction counts.
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 4500
    readonly property var roll: Seed.lisbon(RollFixture, "Lisbon, last weekend")

    Overlays { id: appOverlays }
    Loader {
        anchors.fill: parent
        sourceComponent: Component { GroupScreen { overlays: appOverlays; groupId: page.roll.id } }
    }
    OverlayHost { anchors.fill: parent; overlays: appOverlays }
}
