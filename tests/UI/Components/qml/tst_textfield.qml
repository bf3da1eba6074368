import QtQuick
import QtTest
import Brelic.Theme
import Brelic.Components

Item {
    id: top
    width: 400
    height: 700

    Component { id: field; QuorTextField { width: 320 } }
    Component {
        id: fieldWithTrailing
        QuorTextField {
            width: 320; label: "Password"; isSecure: true
            property alias eye: eyeButton
            IconButton { id: eyeButton; icon: "eye"; size: 22 }
        }
    }
    Component { id: other; TextInput { width: 100; height: 20 } }
    Component { id: plainEdit; TextEdit { width: 300; textFormat: TextEdit.PlainText } }

    // An owner the way a screen's view model is one: the field's text is bound
    // to its state and every edit goes through it.
    Component {
        id: owned
        Item {
            id: owner
            property string value
            // "take", "refuse" or "upper"
            property string rule: "take"
            property alias field: ownedField
            function offer(t) {
                if (rule === "take") value = t
                else if (rule === "upper") value = t.toUpperCase()
            }
            width: 320; height: 200
            QuorTextField {
                id: ownedField
                width: 320
                label: "Name"
                text: owner.value
                onEdited: function(t) { owner.offer(t) }
            }
        }
    }

    TestCase {
        name: "QuorTextField"
        when: windowShown

        function make(props) {
            var f = createTemporaryObject(field, top, props || {})
            verify(f !== null)
            return f
        }
        function chip(f) { return findChild(f, "chip") }
        function box(f) { return findChild(f, "boxShape") }
        function prompt(f) { return findChild(f, "prompt") }

        function test_chipMovesOnFocusAndOnText_data() {
            return [
                { tag: "idle empty", focus: false, text: "", chip: false, prompt: "Email", fill: 0.4, border: 1 },
                { tag: "focused empty", focus: true, text: "", chip: true, prompt: "you@x.io", fill: 0.6, border: 2 },
                { tag: "focused filled", focus: true, text: "ana", chip: true, prompt: "", fill: 0.6, border: 2 },
                { tag: "idle filled", focus: false, text: "ana", chip: true, prompt: "", fill: 0.4, border: 1 },
                { tag: "idle spaces count as text", focus: false, text: "   ", chip: true, prompt: "", fill: 0.4, border: 1 },
            ]
        }
        function test_chipMovesOnFocusAndOnText(data) {
            var f = make({ label: "Email", placeholder: "you@x.io", text: data.text })
            if (data.focus)
                f.forceInputFocus()
            compare(f.focused, data.focus)
            compare(chip(f).visible, data.chip)
            if (data.chip) {
                compare(chip(f).x, 12)
                compare(chip(f).y, -8)
                var chipText = chip(f).children[0]
                compare(chipText.color, data.focus ? Theme.gold : Theme.muted)
                compare(chipText.font.pixelSize, 12)
                compare(chipText.font.letterSpacing, 0)
            }
            compare(prompt(f).visible, data.prompt.length > 0)
            if (data.prompt.length > 0)
                compare(prompt(f).text, data.prompt)
            fuzzyCompare(box(f).fillColor.a, data.fill, 0.01)
            compare(box(f).strokeWidth, data.border)
            fuzzyCompare(box(f).strokeColor.a, data.focus ? 1 : 0.35, 0.01)
        }

        function test_labelReturnsWhenFocusLeavesEmptyField() {
            var f = make({ label: "Email" })
            var o = createTemporaryObject(other, top, { y: 600 })
            f.forceInputFocus()
            verify(chip(f).visible)
            o.forceActiveFocus()
            verify(!f.focused)
            verify(!chip(f).visible)
            compare(prompt(f).text, "Email")
        }

        function test_noLabelNoChip() {
            var f = make({ placeholder: "Search" })
            f.forceInputFocus()
            verify(!chip(f).visible)
            compare(prompt(f).text, "Search")
            f.text = "x"
            verify(!chip(f).visible)
        }

        function test_labelWithoutPlaceholderShowsNoPromptWhenFocused() {
            var f = make({ label: "Roll name" })
            f.forceInputFocus()
            verify(chip(f).visible)
            verify(!prompt(f).visible)
        }

        function test_tapOnPaddingOrChipFocuses() {
            var f = make({ label: "Email", text: "ana" })
            var b = findChild(f, "box")
            mouseClick(b, 4, b.height / 2)  // the leading padding
            verify(f.focused)
            var o = createTemporaryObject(other, top, { y: 600 })
            o.forceActiveFocus()
            verify(!f.focused)
            mouseClick(chip(f), 4, 4)
            verify(f.focused)
        }

        function test_ownerDecidesWhatShows_data() {
            return [
                { tag: "single, taken", single: true, rule: "take", shown: "ab" },
                { tag: "single, refused", single: true, rule: "refuse", shown: "" },
                { tag: "single, changed by the owner", single: true, rule: "upper", shown: "AB" },
                { tag: "multi, taken", single: false, rule: "take", shown: "ab" },
                { tag: "multi, refused", single: false, rule: "refuse", shown: "" },
                { tag: "multi, changed by the owner", single: false, rule: "upper", shown: "AB" },
            ]
        }
        function test_ownerDecidesWhatShows(data) {
            var o = createTemporaryObject(owned, top, { rule: data.rule })
            o.field.singleLine = data.single
            var offers = []
            o.field.edited.connect(function(t) { offers.push(t) })
            o.field.forceInputFocus()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            compare(offers.length, 2)
            compare(offers[0], "a")
            compare(o.field.text, data.shown)
            tryCompare(findChild(o.field, "input"), "text", data.shown)
            // The binding to the owner survives the typing: a reset shows.
            o.value = "reset by the owner"
            tryCompare(findChild(o.field, "input"), "text", "reset by the owner")
            o.value = ""
            tryCompare(findChild(o.field, "input"), "text", "")
            compare(o.field.floating, true, "still focused")
        }

        function test_fieldWithoutOwnerKeepsItsText() {
            // Nobody takes the edits: the field goes on showing what it was given.
            var f = make({ label: "Name", text: "fixed" })
            f.forceInputFocus()
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_X)
            compare(f.text, "fixed")
            compare(findChild(f, "input").text, "fixed")
        }

        function test_returnSubmits() {
            var o = createTemporaryObject(owned, top)
            var submitted = 0
            o.field.submit.connect(function() { submitted += 1 })
            o.field.forceInputFocus()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Return)
            compare(submitted, 1)
            compare(o.value, "a")
        }

        function test_secureToggle() {
            var f = createTemporaryObject(fieldWithTrailing, top, { text: "hunter22" })
            var input = findChild(f, "input")
            compare(input.echoMode, TextInput.Password)
            compare(input.passwordCharacter, "\u2022")
            compare(input.displayText, "\u2022".repeat(8))
            verify(!f.autocorrection)
            f.isSecure = false
            input = findChild(f, "input")
            compare(input.echoMode, TextInput.Normal)
            compare(input.text, "hunter22")
            compare(f.text, "hunter22")
            f.isSecure = true
            compare(findChild(f, "input").echoMode, TextInput.Password)
            compare(findChild(f, "input").text, "hunter22")
            // The trailing button takes its own taps and the input keeps the rest of the row.
            verify(f.eye.x + f.eye.width <= f.width)
        }

        function test_kindAndAutocorrection_data() {
            return [
                { tag: "secure wins over multi-line", secure: true, single: false, keyboard: "default", kind: "secure", auto: false },
                { tag: "single", secure: false, single: true, keyboard: "default", kind: "single", auto: true },
                { tag: "multi", secure: false, single: false, keyboard: "default", kind: "multi", auto: true },
                { tag: "e-mail keyboard", secure: false, single: true, keyboard: "emailAddress", kind: "single", auto: false },
            ]
        }
        function test_kindAndAutocorrection(data) {
            var f = make({ isSecure: data.secure, singleLine: data.single, keyboard: data.keyboard, minLines: 2, maxLines: 4 })
            compare(f.kind, data.kind)
            compare(f.autocorrection, data.auto)
            compare(!!(f.hints & Qt.ImhNoPredictiveText), !data.auto)
        }

        function test_singleLineHeight() {
            var f = make({ label: "Email" })
            compare(findChild(f, "box").height, 56)
            var input = findChild(f, "input")
            var centre = input.mapToItem(findChild(f, "box"), 0, input.height / 2).y
            fuzzyCompare(centre, 28, 1)
        }

        function test_growingLines_data() {
            return [
                { tag: "one line held at min 2", min: 2, max: 4, lines: 1, shown: 2 },
                { tag: "three lines", min: 2, max: 4, lines: 3, shown: 3 },
                { tag: "six lines stop at max 4", min: 2, max: 4, lines: 6, shown: 4 },
                { tag: "max below min holds min", min: 3, max: 1, lines: 6, shown: 3 },
            ]
        }
        function test_growingLines(data) {
            var lines = []
            for (var i = 0; i < data.lines; ++i)
                lines.push("line " + (i + 1))
            var f = make({ label: "About", singleLine: false, minLines: data.min, maxLines: data.max,
                           text: lines.join("\n") })
            var flick = findChild(f, "input").parent.parent  // TextEdit > contentItem > Flickable
            compare(flick.shownLines, data.shown)
            var perLine = flick.lineStep
            verify(perLine > 10)
            // Spacing between the lines, none after the last.
            fuzzyCompare(flick.height, data.shown * perLine - f.lineSpacing, 0.5)
            // 16 points above and below, and never under 56.
            fuzzyCompare(findChild(f, "box").height, Math.max(56, flick.height + 32), 0.5)
        }

        function test_multiLineSpacing_data() {
            return [
                { tag: "body 16/24", face: "Manrope-Regular", size: 16, lineHeight: 24 },
                { tag: "body 14/20", face: "Manrope-Regular", size: 14, lineHeight: 20 },
                { tag: "missing face 16/24", face: "Nowhere-Regular", size: 16, lineHeight: 24 },
            ]
        }
        function test_multiLineSpacing(data) {
            if (data.face === "Nowhere-Regular")
                ignoreWarning(/Nowhere-Regular/)
            var style = Fonts.style(data.face, data.size, data.lineHeight, 0)
            var o = createTemporaryObject(owned, top)
            o.field.singleLine = false
            o.field.minLines = 1
            o.field.maxLines = 6
            o.field.textStyle = style
            var extra = Fonts.lineSpacing(data.face, data.size, data.lineHeight)
            verify(extra > 0, "the style asks for space between lines")
            var edit = findChild(o.field, "input")
            // The same lines in the same font without any spacing.
            var plain = createTemporaryObject(plainEdit, top, { font: edit.font, text: "one\ntwo\nthree" })
            var natural = plain.contentHeight / 3
            o.value = "one\ntwo\nthree"
            compare(edit.lineCount, 3)
            var flick = edit.parent.parent
            fuzzyCompare(flick.lineStep, natural + extra, 0.01)
            // A line typed by hand is spaced like the others.
            o.field.forceInputFocus()
            edit.cursorPosition = edit.length
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_F)
            compare(o.value, "one\ntwo\nthree\nf")
            compare(edit.lineCount, 4)
            fuzzyCompare(edit.contentHeight / 4, natural + extra, 0.01)
        }

        function test_supportingText() {
            var f = make({ label: "Name", supportingText: "7 left" })
            var s = findChild(f, "supporting")
            verify(s.visible)
            compare(s.color, Theme.muted)
            compare(s.x, 16)
            compare(s.style.size, 13)
            compare(s.style.lineHeight, 18)
        }
    }
}
