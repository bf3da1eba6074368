import QtQuick
import QtTest
import Brelic.Screens.Rolls
import Brelic.TestFixture

Item {
    id: window
    width: 390
    height: 844

    Component {
        id: screenComponent
        JoinGroupScreen {
            width: window.width
            height: window.height
        }
    }

    SignalSpy { id: joinedSpy; signalName: "joined" }

    TestCase {
        name: "JoinGroupScreen"
        when: windowShown

        function open(code) {
            const screen = createTemporaryObject(screenComponent, window, { initialCode: code })
            joinedSpy.clear()
            joinedSpy.target = screen
            return screen
        }
        function input(screen) { return findChild(screen, "codeField").inputItem }
        function vm(screen) { return findChild(screen, "viewModel") }

        function test_fieldRule() {
            const screen = open("")
            const find = findChild(screen, "findButton")
            compare(find.isEnabled, false)
            mouseClick(input(screen))
            for (const c of ["g", "a", "7", " ", "x", "2"])
                keyClick(c)
            compare(input(screen).text, "GA7X2")
            compare(find.isEnabled, false)
            // The return key with five characters does nothing.
            keyClick(Qt.Key_Return)
            compare(vm(screen).state.isLookingUp, false)
            keyClick("m")
            compare(input(screen).text, "GA7X2M")
            compare(vm(screen).state.code, "GA7X2M")
            compare(find.isEnabled, true)
            for (const c of "-ab_cdefgh")
                keyClick(c)
            compare(input(screen).text, "GA7X2MABC")
        }

        // An emoji is one character to the field as to a person: never cut in
        // half at the ninth place, and three of them do not make a code.
        function test_emojiCountAsOneCharacter() {
            const screen = open("")
            const find = findChild(screen, "findButton")
            const field = input(screen)
            const smile = "\uD83D\uDE00"
            mouseClick(field)
            field.insert(0, smile + smile + smile)
            compare(vm(screen).state.code, smile + smile + smile)
            compare(field.text, smile + smile + smile)
            compare(find.isEnabled, false)
            field.insert(field.length, "abcde" + smile + "z")
            compare(field.text, smile + smile + smile + "ABCDE" + smile)
            compare(vm(screen).state.code, field.text)
            compare(find.isEnabled, true)
        }

        function test_previewThenJoinThenOpen() {
            const roll = Fixture.rollOf("Ben", "Ski Trip", "Snow and sun")
            const screen = open(roll.code.toLowerCase())
            // The link's code shows at once and is looked up.
            compare(input(screen).text, roll.code)
            tryCompare(findChild(screen, "previewSection"), "visible", true, 20000)
            compare(findChild(screen, "codeSection").visible, false)
            compare(findChild(screen, "previewName").text, "Ski Trip")
            compare(findChild(screen, "previewCounts").text, "1 member · 0 photos")
            compare(findChild(screen, "previewDescription").text, "Snow and sun")
            const button = findChild(screen, "joinButton")
            compare(button.text, "Join roll")
            mouseClick(button)
            tryCompare(joinedSpy, "count", 1, 20000)
            compare(joinedSpy.signalArguments[0][0], roll.id)
            compare(Fixture.memberCount(roll.id), 2)

            const again = open(roll.code)
            tryCompare(findChild(again, "previewSection"), "visible", true, 20000)
            compare(findChild(again, "joinButton").text, "Open roll")
            mouseClick(findChild(again, "joinButton"))
            compare(joinedSpy.count, 1)
            compare(joinedSpy.signalArguments[0][0], roll.id)
            compare(Fixture.memberCount(roll.id), 2)

            // Back to the code section with the same code.
            mouseClick(findChild(again, "differentCodeButton"))
            compare(findChild(again, "codeSection").visible, true)
            compare(input(again).text, roll.code)
        }

        function test_errorsAndScanning() {
            const screen = open("")
            mouseClick(input(screen))
            for (const c of "qqqqqq")
                keyClick(c)
            keyClick(Qt.Key_Return)
            tryCompare(findChild(screen, "codeError"), "visible", true, 20000)
            compare(findChild(findChild(screen, "codeError"), "message").text, "That invite code isn't valid")

            // The scanner covers the screen; a scanned code replaces the typed one and is looked up.
            const roll = Fixture.rollOf("Ben", "Surf")
            mouseClick(findChild(screen, "scanButton"))
            compare(screen.scanning, true)
            tryVerify(function() { return findScanner(window.Window.contentItem) !== null }, 5000)
            findScanner(window.Window.contentItem).codeScanned(roll.code)
            compare(screen.scanning, false)
            compare(findChild(screen, "codeError").visible, false)
            compare(input(screen).text, roll.code)
            tryCompare(findChild(screen, "previewSection"), "visible", true, 20000)
        }

        function findScanner(item) {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.codeScanned !== undefined && c.close !== undefined)
                    return c
                const inner = findScanner(c)
                if (inner)
                    return inner
            }
            return null
        }
    }
}
