import QtQuick
import QtTest
import Brelic.TestBarrier
import Brelic.Shell
import Brelic.Screens.Profile
import Brelic.TestFixture
import Brelic.TestAccounts

Item {
    id: window
    width: 390
    height: 844

    Overlays { id: appOverlays }

    Component {
        id: screenComponent
        ProfileScreen {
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

    SignalSpy { id: leftSpy; signalName: "signedOut" }

    TestCase {
        name: "ProfileScreen"
        when: windowShown

        function open() {
            appOverlays.closeDialog()
            const screen = createTemporaryObject(screenComponent, window)
            leftSpy.clear()
            leftSpy.target = screen
            return screen
        }
        function vm(screen) { return findChild(screen, "viewModel") }
        function loaded(screen) {
            tryVerify(function() { return vm(screen).state.hasUser }, 20000)
        }
        function card() { return findChild(host, "dialogCard") }
        // The dialog is up and its card has settled where the taps go.
        function shown(title) {
            tryCompare(appOverlays, "dialogTitle", title)
            tryCompare(card(), "opacity", 1)
            tryCompare(card(), "scale", 1)
        }
        function confirmButton() { return findChild(host, "confirmTextButton") }
        function field(name) { return findChild(host, name) }

        function test_permanentAccountHeader() {
            Accounts.becomeMember("Maya")
            const screen = open()
            loaded(screen)
            tryCompare(findChild(screen, "nameText"), "text", "Maya", 10000)
            compare(findChild(screen, "photoLinkText").text, "Add a photo")
            verify(findChild(screen, "emailText").visible)
            verify(findChild(screen, "emailText").text.indexOf("@example.com") > 0)
            verify(findChild(screen, "memberSince").visible)
            verify(findChild(screen, "memberSince").text.indexOf("On Brelic since ") === 0)
            compare(findChild(screen, "guestBlock").visible, false)
            compare(findChild(screen, "errorCard").visible, false)
        }

        function test_nameDialogSavesAsTyped() {
            Accounts.becomeMember("Maya")
            const screen = open()
            loaded(screen)
            mouseClick(findChild(screen, "nameButton"))
            shown("Your name")
            const name = field("nameField")
            verify(name !== null)
            compare(name.text, "Maya")
            compare(confirmButton().text, "Save")
            compare(confirmButton().isEnabled, true)

            name.edited(" \t ")
            compare(name.text, " \t ")
            tryCompare(confirmButton(), "isEnabled", false)
            name.edited("  Maya K  ")
            tryCompare(confirmButton(), "isEnabled", true)
            mouseClick(confirmButton())
            compare(appOverlays.hasDialog, false)
            tryCompare(findChild(screen, "nameText"), "text", "Maya K", 20000)

            // Cancel drops the draft; the next dialog starts from the stored name.
            mouseClick(findChild(screen, "nameButton"))
            shown("Your name")
            field("nameField").edited("Somebody")
            mouseClick(findChild(host, "dismissButton"))
            compare(appOverlays.hasDialog, false)
            mouseClick(findChild(screen, "nameButton"))
            tryCompare(field("nameField"), "text", "Maya K")
        }

        function test_guestBlockAndUpgradeDialog() {
            const uid = Accounts.becomeGuest()
            const screen = open()
            loaded(screen)
            tryCompare(findChild(screen, "guestBlock"), "visible", true, 10000)
            compare(findChild(screen, "emailText").visible, false)

            mouseClick(findChild(screen, "saveAccountButton"))
            shown("Save your account")
            compare(appOverlays.dialogMessage, "Your rolls and photos stay exactly as they are.")
            compare(confirmButton().text, "Save account")
            compare(confirmButton().isEnabled, false)

            field("guestName").edited("Hana")
            field("guestEmail").edited("hana.keeps@example.com")
            field("guestPassword").edited("12345")
            compare(field("guestPassword").isSecure, true)
            tryCompare(confirmButton(), "isEnabled", false)
            field("guestPassword").edited("123456")
            tryCompare(confirmButton(), "isEnabled", true)
            field("guestName").edited("  ")
            tryCompare(confirmButton(), "isEnabled", false)

            // "Not now" forgets what was typed.
            mouseClick(findChild(host, "dismissButton"))
            compare(appOverlays.hasDialog, false)
            mouseClick(findChild(screen, "saveAccountButton"))
            shown("Save your account")
            compare(field("guestName").text, "")
            compare(field("guestEmail").text, "")
            compare(field("guestPassword").text, "")

            field("guestName").edited("Hana")
            field("guestEmail").edited("hana.keeps@example.com")
            field("guestPassword").edited("secret1")
            mouseClick(confirmButton())
            compare(appOverlays.hasDialog, false)
            tryCompare(findChild(screen, "guestBlock"), "visible", false, 20000)
            tryCompare(findChild(screen, "emailText"), "text", "hana.keeps@example.com", 20000)
            compare(vm(screen).state.uid, uid)
        }

        function test_rejectedUpgradeShowsTheBannerUntilDismissed() {
            Accounts.becomeGuest()
            const screen = open()
            loaded(screen)
            tryCompare(findChild(screen, "guestBlock"), "visible", true, 10000)
            mouseClick(findChild(screen, "saveAccountButton"))
            shown("Save your account")
            field("guestName").edited("Hana")
            field("guestEmail").edited("h@")
            field("guestPassword").edited("secret1")
            tryCompare(confirmButton(), "isEnabled", true)
            mouseClick(confirmButton())

            const banner = findChild(screen, "errorCard")
            tryCompare(banner, "visible", true, 20000)
            verify(vm(screen).state.errorMessage.length > 0)
            compare(findChild(screen, "guestBlock").visible, true)
            mouseClick(findChild(banner, "actionButton"))
            tryCompare(banner, "visible", false)
        }

        function test_switchRowsWriteThroughTheViewModel() {
            Accounts.becomeMember("Maya")
            const screen = open()
            loaded(screen)
            const row = findChild(screen, "reactionsSwitch")
            compare(row.checked, true)
            // A tap on the text toggles like the switch itself.
            mouseClick(row, 40, row.height / 2)
            tryCompare(row, "checked", false, 20000)
            mouseClick(findChild(row, "switchTrack"))
            tryCompare(row, "checked", true, 20000)
            compare(findChild(screen, "newPhotosSwitch").checked, true)
            compare(findChild(screen, "memberJoinedSwitch").checked, true)
        }

        function test_signOutTellsTheHost() {
            Accounts.becomeMember("Maya")
            const screen = open()
            loaded(screen)
            mouseClick(findChild(screen, "signOutButton"))
            tryCompare(leftSpy, "count", 1, 20000)
            tryVerify(function() { return !Accounts.signedIn() }, 20000)
        }

        function test_deletionIsConfirmed() {
            Accounts.becomeMember("Zed")
            const screen = open()
            loaded(screen)
            mouseClick(findChild(screen, "deleteButton"))
            shown("Delete your account?")
            compare(appOverlays.dialogMessage,
                    "Your profile is deleted and you're removed from your rolls. Photos you've already shared stay with those rolls.")
            compare(appOverlays.confirmLabel, "Delete account")
            compare(appOverlays.dismissLabel, "Cancel")
            compare(appOverlays.confirmFilled, false)

            mouseClick(findChild(host, "dismissButton"))
            compare(appOverlays.hasDialog, false)
            verify(Barrier.settled())
            compare(leftSpy.count, 0)
            verify(Accounts.signedIn())

            mouseClick(findChild(screen, "deleteButton"))
            shown("Delete your account?")
            mouseClick(confirmButton())
            compare(appOverlays.hasDialog, false)
            tryCompare(leftSpy, "count", 1, 20000)
            tryVerify(function() { return !Accounts.signedIn() }, 20000)
        }
    }
}
