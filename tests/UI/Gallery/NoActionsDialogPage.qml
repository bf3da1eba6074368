import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Shell

PageFrame {
    id: page
    title: "OVERLAYS: DIALOG WITHOUT ACTIONS"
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
            title: "Uploading",
            message: "Tap outside to close; the upload goes on."
        })
    }
    OverlayHost {
        parent: page
        anchors.fill: parent
        overlays: overlays
    }
}
