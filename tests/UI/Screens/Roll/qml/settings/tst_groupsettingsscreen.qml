import QtQuick
import QtTest
import Brelic.TestBarrier
import Brelic.Shell
import Brelic.Screens.Roll
import Brelic.TestFixture
import Brelic.SettingsFixture

Item {
    id: window
    width: 390
    height: 844

    Overlays { id: appOverlays }

    Component {
        id: screenComponent
        GroupSettingsScreen {
            width: window.width
            height: window.height
            overlays: appOverlays
        }
    }

    OverlayHost {
        id: host
        anchors.fill: parent
        z: 10
        overlays: appOverlays
    }

    TestCase {
        name: "GroupSettingsScreen"
        when: windowShown

        property var screen: null
        property var opened: []
        property int backs: 0
        property int lefts: 0

        function open(gid) {
            appOverlays.closeDialog()
            opened = []
            backs = 0
            lefts = 0
            screen = createTemporaryObject(screenComponent, window, { groupId: gid })
            screen.openMembers.connect(function(id) { opened.push(id) })
            screen.back.connect(function() { ++backs })
            screen.leftGroup.connect(function() { ++lefts })
            tryVerify(function() { return vm().state.hasGroup }, 20000)
            return screen
        }
        function vm() { return findChild(screen, "viewModel") }
        // The screen gone for good, not only asked to go.
        property Item dying: null
        function destroyScreen() {
            dying = screen
            screen.destroy()
            tryVerify(function() { return dying === null }, 5000)
        }
        function item(name) { return findChild(screen, name) }
        function shown(name) {
            const it = item(name)
            return it !== null && it.visible && it.height > 0
        }
        // The rows shown, top to bottom.
        function visibleRows() {
            const all = ["membersRow", "inviteRow", "coverRow", "detailsRow", "newCodeRow", "revokeRow",
                         "leaveRow", "deleteRow"]
            const rows = []
            for (let i = 0; i < all.length; ++i) {
                const it = item(all[i])
                if (it.visible && it.parent.visible)
                    rows.push({ name: all[i], y: it.mapToItem(screen, 0, 0).y })
            }
            rows.sort(function(a, b) { return a.y - b.y })
            const names = rows.map(function(r) { return r.name })
            // Rows on top of each other are not laid out.
            for (let i = 1; i < rows.length; ++i) {
                if (rows[i].y < rows[i - 1].y + item(rows[i - 1].name).height)
                    names.push("overlap")
            }
            return names
        }
        // Clicks a row once it is shown and the rows have been laid out around it:
        // a row that has just appeared may still sit where the layout had no room for it.
        function tap(name) {
            tryVerify(function() {
                const it = item(name)
                return it !== null && it.visible && it.parent.visible && it.height > 0
                       && visibleRows().indexOf("overlap") < 0
            }, 20000)
            mouseClick(item(name))
        }
        // Once laid out, the rows shown are these, in this order.
        function expectRows(names) {
            tryVerify(function() { return JSON.stringify(visibleRows()) === JSON.stringify(names) }, 5000)
            compare(visibleRows(), names)
        }

        function test_adminSeesEverything() {
            const roll = Fixture.myRoll("Ski Trip")
            Fixture.join("Ben", roll.code)
            open(roll.id)
            tryCompare(vm().state, "isAdmin", true, 20000)
            tryCompare(item("membersRow"), "subtitle", "2 in this roll", 20000)

            compare(findChild(screen, "title").text, "Roll settings")
            expectRows(["membersRow", "inviteRow", "coverRow", "detailsRow", "newCodeRow", "revokeRow",
                                    "leaveRow", "deleteRow"])
            compare(item("inviteRow").subtitle, roll.code)
            compare(item("detailsRow").subtitle, "Ski Trip")
            compare(item("coverRow").subtitle, "")
            compare(item("newCodeRow").subtitle, "The old link stops working immediately")
            compare(item("revokeRow").subtitle, "Nobody new can join until you make a new code")
            compare(item("deleteRow").subtitle, "Removes every photo for everyone")
            compare(item("leaveRow").destructive, true)
            compare(item("deleteRow").destructive, true)
            compare(item("membersRow").destructive, false)
            compare(item("inviteRow").trailing, "doc.on.doc")
            compare(item("membersRow").trailing, "chevron.right")
            // A row without a subtitle draws none.
            compare(findChild(item("leaveRow"), "rowSubtitle").visible, false)
            compare(shown("errorCard"), false)

            // The members row and the back button hand over to the navigation.
            tap("membersRow")
            compare(opened, [roll.id])
            mouseClick(findChild(screen, "backButton"))
            compare(backs, 1)

            // The invite row: the code on the pasteboard, the link in the share sheet.
            Pasteboard.setText("something else")
            tap("inviteRow")
            compare(Pasteboard.text(), roll.code)
            verify(Fixture.lastShared.indexOf("\"Ski Trip\"") >= 0)
            verify(Fixture.lastShared.indexOf(Sharing.joinLink(roll.code)) >= 0)
            compare(appOverlays.hasDialog, false)
        }

        function test_memberSeesNoAdminRows() {
            const roll = Fixture.rollOf("Dana", "Dana's roll")
            Fixture.joinMe(roll.code)
            open(roll.id)
            tryCompare(item("membersRow"), "subtitle", "2 in this roll", 20000)
            compare(vm().state.isAdmin, false)
            expectRows(["membersRow", "inviteRow", "leaveRow"])
            compare(shown("adminBlock"), false)
            compare(shown("leaveDivider"), true)
        }

        function test_expiredInviteShowsNoInviteRows() {
            const roll = Fixture.myRoll("Expired")
            SettingsFixture.expireInvite(roll.id)
            open(roll.id)
            tryCompare(vm().state, "isAdmin", true, 20000)
            tryCompare(item("inviteRow"), "visible", false, 20000)
            expectRows(["membersRow", "coverRow", "detailsRow", "newCodeRow", "leaveRow", "deleteRow"])
        }

        function test_turnOffAndRenewInvite() {
            const roll = Fixture.myRoll("Invites")
            open(roll.id)
            tryCompare(vm().state, "isAdmin", true, 20000)
            tryCompare(item("revokeRow"), "visible", true, 20000)

            // At once, without a confirmation.
            tap("revokeRow")
            compare(appOverlays.hasDialog, false)
            tryCompare(item("inviteRow"), "visible", false, 20000)
            compare(item("revokeRow").visible, false)
            compare(SettingsFixture.storedCode(roll.id), "")
            compare(item("newCodeRow").visible, true)

            tap("newCodeRow")
            compare(appOverlays.hasDialog, false)
            tryCompare(item("inviteRow"), "visible", true, 20000)
            compare(item("revokeRow").visible, true)
            verify(item("inviteRow").subtitle !== roll.code)
            compare(item("inviteRow").subtitle.length, 6)
            compare(item("inviteRow").subtitle, SettingsFixture.storedCode(roll.id))
        }

        function test_editDialog() {
            const roll = Fixture.myRoll("Old name")
            open(roll.id)
            tryCompare(vm().state, "isAdmin", true, 20000)

            tap("detailsRow")
            compare(appOverlays.hasDialog, true)
            compare(appOverlays.dialogTitle, "Edit roll")
            compare(appOverlays.hasMessage, false)
            compare(appOverlays.confirmLabel, "Save")
            compare(appOverlays.confirmFilled, false)
            compare(appOverlays.dismissLabel, "Cancel")
            // The fields start from the roll; no description gives an empty field.
            const nameField = findChild(host, "nameField")
            const descriptionField = findChild(host, "descriptionField")
            verify(nameField !== null && descriptionField !== null)
            compare(nameField.text, "Old name")
            compare(nameField.label, "Roll name")
            compare(descriptionField.text, "")
            compare(descriptionField.label, "Description")
            compare(descriptionField.placeholder, "Optional")
            compare(descriptionField.maxLines, 3)
            compare(appOverlays.confirmEnabled(), true)

            // Save is off while the name is empty or only spaces and tabs.
            nameField.edited("")
            compare(appOverlays.confirmEnabled(), false)
            nameField.edited(" \t ")
            compare(appOverlays.confirmEnabled(), false)
            nameField.edited("  New name ")
            descriptionField.edited("First run")
            compare(nameField.text, "  New name ")
            compare(appOverlays.confirmEnabled(), true)

            // Cancel changes nothing.
            appOverlays.performDismiss()
            compare(appOverlays.hasDialog, false)
            verify(Barrier.settled())
            compare(vm().state.isSaving, false)
            compare(SettingsFixture.storedName(roll.id), "Old name")

            // A fresh draft each time; Save sends both.
            tap("detailsRow")
            compare(findChild(host, "nameField").text, "Old name")
            findChild(host, "nameField").edited("  New name ")
            findChild(host, "descriptionField").edited("First run")
            appOverlays.performConfirm()
            compare(appOverlays.hasDialog, false)
            tryCompare(item("detailsRow"), "subtitle", "New name", 20000)
            tryCompare(vm().state, "groupDescription", "First run", 20000)
            compare(shown("errorCard"), false)
        }

        function test_editDialogStartsFromTheDescription() {
            const roll = Fixture.myRoll("Described")
            SettingsFixture.describe(roll.id, "Two lines\nof words")
            open(roll.id)
            tryCompare(vm().state, "groupDescription", "Two lines\nof words", 20000)
            tryCompare(vm().state, "isAdmin", true, 20000)
            tap("detailsRow")
            compare(findChild(host, "descriptionField").text, "Two lines\nof words")
            compare(screen.draft.description, "Two lines\nof words")
            appOverlays.performConfirm()
            // The Save is under way, then over.
            verify(Barrier.settled())
            tryCompare(vm().state, "isSaving", false, 20000)
            compare(SettingsFixture.storedDescription(roll.id), "Two lines\nof words")
        }

        function test_errorShownAndDismissed() {
            const roll = Fixture.myRoll("Long")
            open(roll.id)
            tryCompare(vm().state, "isAdmin", true, 20000)

            // A refused name shows in the error box; the description of the same Save goes in.
            tap("detailsRow")
            findChild(host, "nameField").edited("x".repeat(51))
            findChild(host, "descriptionField").edited("Kept")
            appOverlays.performConfirm()
            tryCompare(item("errorCard"), "visible", true, 20000)
            compare(findChild(item("errorBox"), "message").text, "That name is a bit long")
            compare(findChild(item("errorBox"), "actionButton").text, "Dismiss")
            tryCompare(vm().state, "groupDescription", "Kept", 20000)
            compare(SettingsFixture.storedName(roll.id), "Long")
            // The box comes first, above the members row.
            tryVerify(function() {
                return item("errorCard").height > 0
                       && item("errorCard").mapToItem(screen, 0, 0).y + item("errorCard").height
                          <= item("membersRow").mapToItem(screen, 0, 0).y
            }, 5000)

            mouseClick(findChild(item("errorBox"), "actionButton"))
            tryCompare(item("errorCard"), "visible", false, 20000)
            compare(item("errorCard").height, 0)
        }

        function test_leaveIsConfirmed() {
            const roll = Fixture.rollOf("Dana", "Leaving")
            Fixture.joinMe(roll.code)
            open(roll.id)
            tryCompare(item("membersRow"), "subtitle", "2 in this roll", 20000)

            function askToLeave() {
                tap("leaveRow")
                compare(appOverlays.hasDialog, true)
                compare(appOverlays.dialogTitle, "Leave this roll?")
                compare(appOverlays.dialogMessage,
                        "You'll lose access to its photos. Photos you uploaded stay with the roll for everyone else.")
                compare(appOverlays.confirmLabel, "Leave")
                compare(appOverlays.dismissLabel, "Cancel")
            }
            askToLeave()
            appOverlays.performDismiss()
            compare(appOverlays.hasDialog, false)
            verify(Barrier.settled())
            compare(vm().state.isSaving, false)
            compare(Fixture.memberCount(roll.id), 2)
            compare(lefts, 0)

            // The dialog closes at once; the screen goes only once the leave went through.
            askToLeave()
            appOverlays.performConfirm()
            compare(appOverlays.hasDialog, false)
            compare(lefts, 0)
            tryCompare(this, "lefts", 1, 20000)
            compare(Fixture.memberCount(roll.id), 1)
        }

        function test_deleteIsConfirmed() {
            const roll = Fixture.myRoll("Lone")
            open(roll.id)
            tryCompare(vm().state, "isAdmin", true, 20000)

            tap("deleteRow")
            compare(appOverlays.dialogTitle, "Delete \"Lone\"?")
            compare(appOverlays.dialogMessage,
                    "Every photo in this roll is permanently deleted for all 1 members. This cannot be undone.")
            compare(appOverlays.confirmLabel, "Delete everything")
            compare(appOverlays.dismissLabel, "Cancel")
            appOverlays.performDismiss()
            verify(Barrier.settled())
            compare(vm().state.isSaving, false)
            verify(SettingsFixture.exists(roll.id))

            tap("deleteRow")
            appOverlays.performConfirm()
            compare(appOverlays.hasDialog, false)
            tryCompare(this, "lefts", 1, 20000)
            verify(!SettingsFixture.exists(roll.id))
        }

        function test_dialogOutlivesTheScreen() {
            const roll = Fixture.rollOf("Dana", "Outlived")
            Fixture.joinMe(roll.code)
            open(roll.id)
            tryCompare(item("membersRow"), "subtitle", "2 in this roll", 20000)
            tap("leaveRow")
            destroyScreen()
            // The confirmation no longer reaches the gone screen's view model.
            appOverlays.performConfirm()
            compare(appOverlays.hasDialog, false)
            verify(Barrier.settled())
            compare(Fixture.memberCount(roll.id), 2)
        }

        function test_editDialogOutlivesTheScreen() {
            const roll = Fixture.myRoll("Kept name")
            open(roll.id)
            tryCompare(vm().state, "isAdmin", true, 20000)
            tap("detailsRow")
            findChild(host, "nameField").edited("Other name")
            destroyScreen()
            compare(appOverlays.confirmEnabled(), false)
            appOverlays.performConfirm()
            appOverlays.performDismiss()
            compare(appOverlays.hasDialog, false)
            verify(Barrier.settled())
            compare(SettingsFixture.storedName(roll.id), "Kept name")
        }
    }
}
