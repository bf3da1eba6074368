import QtQuick
import Brelic.Shell
import Brelic.Screens.Roll
import Brelic.RollFixture
import "RollSeed.js" as Seed

// Two photos selected, one of them someone else's: the selection bar instead
// of the header, every photo a tile, no bottom bar.
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 4500
    readonly property var roll: Seed.lisbon(RollFixture, "Selecting")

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
            if (vm && vm.state.photoTotal === 9) {
                vm.toggleSelection(page.roll.today[0])
                vm.toggleSelection(page.roll.today[1])
                stop()
            }
        }
    }
    OverlayHost { anchors.fill: parent; overlays: appOverlays }
}
