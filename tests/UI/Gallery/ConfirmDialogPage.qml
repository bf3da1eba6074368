import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Shell

PageFrame {
    id: page
    title: "OVERLAYS: CONFIRM DIALOG"
    settleMs: 3000

    QuorTopBar { width: parent.width; title: "Roll settings" }
    Repeater {
        model: ["Rename the roll", "Invite people", "Leave the roll"]
        QuorText {
            required property string modelData
            text: modelData
            style: Fonts.style("Manrope-SemiBold", 16, 22, 0)
            color: Theme.ivory
        }
    }

    Overlays { id: overlays }
    Component.onCompleted: {
        overlays.confirmDialog("Leave this roll?", "Your photos stay in the roll for the others.",
                               "Leave", "Cancel", function() {})
    }
    OverlayHost {
        parent: page
        anchors.fill: parent
        overlays: overlays
    }
}
