import QtQuick
import Brelic.Shell
import Brelic.Screens.Roll
import Brelic.RollFixture

// Uploads on their way and one that failed: the failed banner, the
// "Uploading" section with rings and "Failed", then the roll's photos.
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 4000
    readonly property var roll: seed()

    function seed() {
        const roll = RollFixture.myRoll("Uploads")
        RollFixture.addPhoto(roll.id, { minutesAgo: 30, hue: 210 })
        RollFixture.addPhoto(roll.id, { minutesAgo: 45, hue: 40 })
        RollFixture.addPending(roll.id, 0.2, false, 10)
        RollFixture.addPending(roll.id, 0.65, false, 100)
        RollFixture.addPending(roll.id, 0.9, false, 250)
        RollFixture.addPending(roll.id, 0.4, true, 300)
        return roll
    }

    Overlays { id: appOverlays }
    Loader {
        anchors.fill: parent
        sourceComponent: Component { GroupScreen { overlays: appOverlays; groupId: page.roll.id } }
    }
    OverlayHost { anchors.fill: parent; overlays: appOverlays }
}
