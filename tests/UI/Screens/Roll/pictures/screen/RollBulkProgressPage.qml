import QtQuick
import Brelic.Shell
import Brelic.Screens.Roll
import Brelic.RollFixture
import "RollSeed.js" as Seed

// A bulk delete under way (held up by another writer): the selection bar and
// the progress line over the tiles.
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 3500
    readonly property var roll: Seed.lisbon(RollFixture, "Deleting")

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
            if (!vm || vm.state.photoTotal !== 9)
                return
            if (vm.state.selectedCount === 0) {
                vm.toggleSelection(page.roll.today[0])
                vm.toggleSelection(page.roll.today[3])
                vm.toggleSelection(page.roll.yesterday[1])
            } else if (vm.state.selectedCount === 3) {
                stop()
                // Until the picture is taken: the delete waits, its bar up.
                RollFixture.holdDatabase(page)
                vm.deleteSelection()
            }
        }
    }
    OverlayHost { anchors.fill: parent; overlays: appOverlays }
}
