import QtQuick
import QtTest
import Brelic.Shell
import Brelic.Screens.Rolls
import Brelic.TestFixture

Item {
    id: window
    width: 390
    height: 844

    Overlays { id: appOverlays }

    Component {
        id: screenComponent
        CreateGroupScreen {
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

    SignalSpy { id: readySpy; signalName: "groupReady" }

    TestCase {
        name: "CreateGroupScreen"
        when: windowShown

        property var screen: null
        // The screen gone for good, not only asked to go.
        property Item dying: null

        function init() {
            appOverlays.closeDialog()
            screen = createTemporaryObject(screenComponent, window)
            readySpy.clear()
            readySpy.target = screen
        }

        function field(name) { return findChild(screen, name) }
        function input(name) { return field(name).inputItem }
        function typeInto(name, text) {
            const target = name === "descriptionField" ? findChild(field(name), "input") : input(name)
            mouseClick(target)
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }
        function supporting(name) {
            const s = findChild(field(name), "supporting")
            return s.visible ? s.text : ""
        }

        function test_limitsAndCounters() {
            const button = findChild(screen, "createButton")
            compare(button.isEnabled, false)
            compare(supporting("descriptionField"), "0/160")
            typeInto("nameField", "   ")
            compare(button.isEnabled, false)
            compare(input("nameField").text, "   ")

            typeInto("nameField", "a".repeat(36))
            compare(supporting("nameField"), "")
            compare(button.isEnabled, true)
            keyClick("b")
            compare(supporting("nameField"), "10 left")
            typeInto("nameField", "c".repeat(10))
            compare(supporting("nameField"), "0 left")
            // The 51st character is refused: the field keeps the 50.
            keyClick("d")
            compare(input("nameField").text.length, 50)
            compare(supporting("nameField"), "0 left")

            typeInto("descriptionField", "Snow")
            compare(supporting("descriptionField"), "4/160")
        }

        function test_readyDialogCopiesTheCode() {
            typeInto("nameField", "Ski Trip")
            mouseClick(findChild(screen, "createButton"))
            tryCompare(appOverlays, "hasDialog", true, 20000)
            const code = findChild(screen, "viewModel").state.createdInviteCode
            compare(code.length, 6)
            compare(appOverlays.dialogTitle, "\"Ski Trip\" is ready")
            compare(appOverlays.confirmLabel, "Invite friends")
            compare(appOverlays.dismissLabel, "Later")
            tryCompare(findChild(host, "readyQr"), "hasImage", true, 10000)
            compare(findChild(host, "chipCode").text, code)

            Pasteboard.setText("something else")
            mouseClick(findChild(host, "codeChip"))
            compare(Pasteboard.text(), code)
            compare(appOverlays.hasDialog, true)

            mouseClick(findChild(host, "confirmFilledButton"))
            verify(Fixture.lastShared.endsWith("Or enter the code in Brelic: " + code))
            verify(Fixture.lastShared.indexOf("https://brelic.app/join/" + code) >= 0)
            compare(appOverlays.hasDialog, true)

            compare(readySpy.count, 0)
            mouseClick(findChild(host, "dismissButton"))
            compare(appOverlays.hasDialog, false)
            compare(readySpy.count, 1)
            compare(readySpy.signalArguments[0][0], findChild(screen, "viewModel").state.createdId)
        }

        function test_tapOutsideLeavesOnceAndNotAfterTheScreen() {
            // A callback into a screen that is gone would show as a warning.
            failOnWarning(/.*/)
            typeInto("nameField", "Lake")
            mouseClick(findChild(screen, "createButton"))
            tryCompare(appOverlays, "hasDialog", true, 20000)
            mouseClick(host, 5, 5)
            compare(appOverlays.hasDialog, false)
            compare(readySpy.count, 1)

            // A ready dialog left open when its screen goes does nothing but close.
            screen.showReady()
            compare(appOverlays.hasDialog, true)
            dying = screen
            screen.destroy()
            tryVerify(function() { return dying === null }, 5000)
            appOverlays.performDismiss()
            compare(appOverlays.hasDialog, false)
            compare(readySpy.count, 1)
        }
    }
}
