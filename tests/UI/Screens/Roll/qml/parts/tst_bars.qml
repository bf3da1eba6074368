import QtQuick
import QtTest
import Brelic.Screens.Roll

Item {
    id: window
    width: 390
    height: 844

    Component {
        id: barComponent
        SelectionTopBar { width: 390 }
    }
    Component {
        id: progressComponent
        BulkProgressBar { width: 350 }
    }
    Component {
        id: glyphComponent
        RingGlyph {}
    }

    TestCase {
        name: "Bars"
        when: windowShown

        function test_deleteOnlyWhenSomethingMayGo_data() {
            return [
                { tag: "none deletable", count: 3, deletable: 0, shows: false },
                { tag: "one deletable", count: 3, deletable: 1, shows: true },
                { tag: "all deletable", count: 2, deletable: 2, shows: true }
            ]
        }
        function test_deleteOnlyWhenSomethingMayGo(data) {
            const bar = createTemporaryObject(barComponent, window,
                                              { count: data.count, deletableCount: data.deletable })
            compare(findChild(bar, "deleteButton").visible, data.shows)
            compare(findChild(bar, "saveButton").visible, true)
            compare(findChild(bar, "selectAllButton").visible, true)
            compare(findChild(bar, "countText").text, data.count + " selected")
            // The count takes the width the buttons leave.
            const text = findChild(bar, "countText")
            compare(text.x + text.width + 48 * (data.shows ? 3 : 2), bar.width - 16)
        }

        function test_actionsReport() {
            const bar = createTemporaryObject(barComponent, window, { count: 2, deletableCount: 1 })
            const names = ["clear", "selectAll", "save", "deleteRequested"]
            const spies = names.map(function(name) {
                return createTemporaryQmlObject("import QtTest; SignalSpy { signalName: '" + name + "' }", bar)
            })
            spies.forEach(function(spy) { spy.target = bar })
            mouseClick(findChild(bar, "clearButton"))
            mouseClick(findChild(bar, "selectAllButton"))
            mouseClick(findChild(bar, "saveButton"))
            mouseClick(findChild(bar, "deleteButton"))
            spies.forEach(function(spy) { compare(spy.count, 1, spy.signalName) })
            compare(findChild(bar, "clearButton").accessibleName, "Cancel selection")
            compare(findChild(bar, "saveButton").accessibleName, "Save to device")
            compare(findChild(bar, "deleteButton").accessibleName, "Delete")
        }

        function test_progressFraction_data() {
            return [
                { tag: "deleting nothing done", action: 1, done: 0, total: 1, fraction: 0, text: "DELETING 1 PHOTOS" },
                { tag: "saving of none", action: 0, done: 0, total: 0, fraction: 0, text: "SAVING 0 OF 0 TO YOUR PHOTOS" },
                { tag: "saving halfway", action: 0, done: 2, total: 4, fraction: 0.5, text: "SAVING 2 OF 4 TO YOUR PHOTOS" },
                { tag: "saving all", action: 0, done: 5, total: 5, fraction: 1, text: "SAVING 5 OF 5 TO YOUR PHOTOS" }
            ]
        }
        function test_progressFraction(data) {
            const bar = createTemporaryObject(progressComponent, window,
                                              { action: data.action, done: data.done, total: data.total })
            compare(bar.fraction, data.fraction)
            compare(findChild(bar, "progressBar").fraction, data.fraction)
            compare(findChild(bar, "progressText").shownText, data.text)
            compare(bar.implicitHeight, 8 + findChild(bar, "progressText").implicitHeight + 8 + 4 + 8)
        }

        function test_glyphFrame() {
            const glyph = createTemporaryObject(glyphComponent, window, { icon: "photo.on.rectangle" })
            compare(glyph.width, 48)
            compare(glyph.height, 48)
            compare(findChild(glyph, "glyph").name, "photo.on.rectangle")
        }
    }
}
