import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Shell

// The overlays over a screen: an open dialog with a field and a filled main
// action, and a snackbar drawn above the dim.
PageFrame {
    id: page
    title: "OVERLAYS: DIALOG AND SNACKBAR"
    settleMs: 3000

    Caption { text: "Screen beneath (dimmed)" }
    QuorTopBar { width: parent.width; title: "Members" }
    Repeater {
        model: ["Maya Ortega", "Jonas Weber", "Priya Raman"]
        QuorText {
            required property string modelData
            text: modelData
            style: Fonts.style("Manrope-SemiBold", 16, 22, 0)
            color: Theme.ivory
        }
    }

    Overlays { id: overlays }
    Component {
        id: nameField
        QuorTextField { label: "Your name"; text: "Maya Ortega"; chipBackground: Theme.raised }
    }
    Component.onCompleted: {
        overlays.showDialog({
            title: "Change your name",
            message: "This is how your friends see you in every roll.",
            content: nameField,
            confirm: { label: "Save", filled: true, icon: "checkmark", perform: function() {} },
            dismiss: { label: "Cancel", perform: function() { overlays.closeDialog() } }
        })
        overlays.snack("Invite link copied")
    }
    OverlayHost {
        parent: page
        anchors.fill: parent
        overlays: overlays
    }
}
