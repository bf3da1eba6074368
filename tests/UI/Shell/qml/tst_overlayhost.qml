import QtQuick
import QtTest
import Brelic.Theme
import Brelic.Shell

Item {
    id: root
    width: 390
    height: 844

    // What lies beneath the overlays: counts the taps that reach it.
    MouseArea {
        id: beneath
        anchors.fill: parent
        property int taps: 0
        onClicked: taps++
    }
    Overlays { id: overlays }
    OverlayHost {
        id: host
        anchors.fill: parent
        overlays: overlays
    }
    // State a dialog's content edits and its main action's `enabled` reads.
    QtObject { id: draft; property string name: "" }
    Component {
        id: nameField
        Rectangle { objectName: "nameField"; height: 30; color: "red" }
    }

    TestCase {
        name: "OverlayHost"
        when: windowShown

        function init() {
            overlays.closeDialog()
            beneath.taps = 0
            tryCompare(findChild(host, "dim"), "visible", false)
        }

        // Dim, card and snackbar ease out along the same curve as every other control.
        function test_transitionsUseTheDesignEaseOut_data() {
            return [
                { tag: "dim", name: "dimFade", duration: 200 },
                { tag: "card fade", name: "cardFade", duration: 200 },
                { tag: "card scale", name: "cardScale", duration: 200 },
                { tag: "snackbar move", name: "snackbarMove", duration: 250 },
                { tag: "snackbar fade", name: "snackbarFade", duration: 250 },
            ]
        }
        function test_transitionsUseTheDesignEaseOut(data) {
            var a = findChild(host, data.name)
            verify(a, data.name)
            compare(a.duration, data.duration)
            compare(a.easing.type, Easing.BezierSpline)
            compare(a.easing.bezierCurve.slice(0, 4), Theme.easeOutCurve.slice(0, 4))
        }

        function card() { return findChild(host, "dialogCard") }
        function button(name) { return findChild(host, name) }

        function test_dimAndCardFollowTheSlot() {
            overlays.showDialog({ title: "Rename", message: "Pick a name", content: nameField })
            tryCompare(card(), "opacity", 1)
            compare(findChild(host, "dim").visible, true)
            compare(findChild(host, "dialogTitle").text, "Rename")
            compare(findChild(host, "dialogMessage").visible, true)
            verify(findChild(host, "nameField") !== null)
            // Neither action: an empty row; the buttons are hidden.
            compare(button("dismissButton").visible, false)
            compare(button("confirmTextButton").visible, false)
            compare(button("confirmFilledButton").visible, false)
            // A tap on the card stays on the card; one on the dim closes.
            mouseClick(card())
            compare(overlays.hasDialog, true)
            mouseClick(host, 10, 10)
            compare(overlays.hasDialog, false)
            tryCompare(findChild(host, "dim"), "visible", false)
            compare(beneath.taps, 0)
        }

        function test_dismissRequestHandlerKeepsDialog() {
            var asked = 0
            overlays.showDialog({ title: "Busy", onDismissRequest: function() { asked++ } })
            tryCompare(card(), "opacity", 1)
            mouseClick(host, 10, 10)
            compare(asked, 1)
            compare(overlays.hasDialog, true)
            compare(beneath.taps, 0)
        }

        function test_mainButtonFollowsFilledAndEnabled_data() {
            return [
                { tag: "filled, icon shown", filled: true, on: true, shown: "confirmFilledButton", hidden: "confirmTextButton" },
                { tag: "text, disabled", filled: false, on: false, shown: "confirmTextButton", hidden: "confirmFilledButton" },
            ]
        }
        function test_mainButtonFollowsFilledAndEnabled(data) {
            var runs = 0
            overlays.showDialog({ title: "T",
                confirm: { label: "Save", filled: data.filled, icon: "checkmark",
                           enabled: function() { return data.on }, perform: function() { runs++ } },
                dismiss: { label: "Cancel", enabled: function() { return false }, perform: function() { overlays.closeDialog() } } })
            tryCompare(card(), "opacity", 1)
            var main = button(data.shown)
            compare(main.visible, true)
            compare(button(data.hidden).visible, false)
            compare(main.isEnabled, data.on)
            if (data.filled)
                compare(main.icon, "checkmark")
            mouseClick(main)
            compare(runs, data.on ? 1 : 0)
            compare(overlays.hasDialog, true)
            // The dismiss button ignores its own `enabled`.
            mouseClick(button("dismissButton"))
            compare(overlays.hasDialog, false)
        }

        function test_enabledFollowsStateTheContentEdits() {
            draft.name = ""
            overlays.showDialog({ title: "Your name", content: nameField,
                confirm: { label: "Save", filled: true, enabled: function() { return draft.name.length > 0 },
                           perform: function() {} } })
            tryCompare(card(), "opacity", 1)
            compare(button("confirmFilledButton").isEnabled, false)
            draft.name = "Maya"
            compare(button("confirmFilledButton").isEnabled, true)
        }

        function test_confirmClosesThenRuns() {
            var openWhenRun = true
            overlays.confirmDialog("Delete?", "Gone for good.", "Delete", "Cancel", function() {
                openWhenRun = overlays.hasDialog
            })
            tryCompare(card(), "opacity", 1)
            mouseClick(button("confirmTextButton"))
            compare(openWhenRun, false)
        }

        function test_replacementStaysOnScreen() {
            overlays.showDialog({ title: "First" })
            tryCompare(card(), "opacity", 1)
            overlays.showDialog({ title: "Second" })
            compare(card().opacity, 1)
            compare(findChild(host, "dim").opacity, 1)
            compare(findChild(host, "dialogTitle").text, "Second")
            // Closing fades the card out with its last texts, not blank.
            overlays.closeDialog()
            compare(findChild(host, "dialogTitle").text, "Second")
            tryCompare(card(), "visible", false)
        }

        function test_snackbarLetsTapsThrough() {
            overlays.snack("Copied")
            var bar = findChild(host, "snackbar")
            tryCompare(bar, "opacity", 1)
            compare(findChild(host, "snackbarText").text, "Copied")
            mouseClick(bar)
            compare(beneath.taps, 1)
        }
    }
}
