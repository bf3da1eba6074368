import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Shell

PageFrame {
    id: page
    title: "OVERLAYS: MAIN ACTION DISABLED"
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
        overlays.showDialog({
            title: "Rename the roll",
            message: "Type a name first.",
            confirm: { label: "Save", filled: true, icon: "checkmark", enabled: function() { return false },
                       perform: function() {} },
            dismiss: { label: "Cancel", perform: function() { overlays.closeDialog() } }
        })
    }
    OverlayHost {
        parent: page
        anchors.fill: parent
        overlays: overlays
    }
}
