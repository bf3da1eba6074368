import QtQuick
import Brelic.Shell
import Brelic.Screens.Roll
import Brelic.RollFixture

// Filtered on a member who has no photos here: the ringed face, the third
// chip and the empty state with "Show all photos".
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 4000
    readonly property var roll: seed()

    function seed() {
        const roll = RollFixture.myRoll("Filtered")
        const ben = RollFixture.join("Ben Okafor", roll.code)
        RollFixture.addPhoto(roll.id, { minutesAgo: 5, hue: 200 })
        return { id: roll.id, ben: ben }
    }

    Overlays { id: appOverlays }
    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: Component { GroupScreen { overlays: appOverlays; groupId: page.roll.id } }
    }
    Timer {
        interval: 100
        repeat: true
        running: true
        onTriggered: {
            const vm = RollFixture.find(loader.item, "viewModel")
            if (vm && vm.state.photoTotal === 1 && vm.state.memberList.length === 2) {
                vm.setFilterUploader(page.roll.ben, "Ben Okafor")
                stop()
            }
        }
    }
    OverlayHost { anchors.fill: parent; overlays: appOverlays }
}
