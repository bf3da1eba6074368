import QtQuick
import Brelic.Shell
import Brelic.Screens.Roll
import Brelic.RollFixture
import "RollSeed.js" as Seed

// The same roll scrolled down to yesterday's section.
Item {
    id: page
    width: 390
    height: 844
    property int settleMs: 4500
    readonly property var roll: Seed.lisbon(RollFixture, "Lisbon, scrolled")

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
            const list = RollFixture.find(loader.item, "rollList")
            const vm = RollFixture.find(loader.item, "viewModel")
            if (list && vm && vm.state.photoTotal === 9 && list.count >= 7) {
                list.positionViewAtEnd()
                stop()
            }
        }
    }
    OverlayHost { anchors.fill: parent; overlays: appOverlays }
}
