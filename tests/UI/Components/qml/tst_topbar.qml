import QtQuick
import QtTest
import Brelic.Theme
import Brelic.Components

Item {
    id: top
    width: 400
    height: 700

    Component {
        id: barWithActions
        QuorTopBar {
            width: 390
            IconButton { icon: "person.badge.plus"; size: 20 }
            IconButton { icon: "ellipsis"; size: 20 }
        }
    }
    Component { id: bareBar; QuorTopBar { width: 390 } }

    TestCase {
        name: "QuorTopBar"
        when: windowShown

        function make(data, title) {
            var bar = createTemporaryObject(data.actions ? barWithActions : bareBar, top,
                                            { title: title || "Members" })
            verify(bar !== null)
            if (data.back)
                bar.backAction = function() {}
            return bar
        }
        // Measured in the bar's frame, not read from the bar's own bookkeeping.
        function frameOf(bar, name) {
            var item = findChild(bar, name)
            verify(item, name)
            return item.mapToItem(bar, 0, 0, item.width, item.height)
        }

        function test_geometry_data() {
            return [
                { tag: "back, actions", back: true, actions: true, titleX: 56, actionsEnd: 386, height: 60 },
                { tag: "back, no actions", back: true, actions: false, titleX: 56, actionsEnd: 386, height: 60 },
                { tag: "no back, actions", back: false, actions: true, titleX: 24, actionsEnd: 386, height: 60 },
                { tag: "no back, no actions", back: false, actions: false, titleX: 24, actionsEnd: 386 },
            ]
        }
        function test_geometry(data) {
            var bar = make(data)
            var title = findChild(bar, "title")
            var t = frameOf(bar, "title")
            compare(t.x + title.leftPadding, data.titleX, "where the title text starts")
            var a = frameOf(bar, "actions")
            compare(a.x + a.width, data.actionsEnd, "the actions end 4 points from the trailing edge")
            compare(a.width, data.actions ? 96 : 0)
            // The title's frame runs to the actions, or to 4 points from the edge.
            compare(t.x + t.width, data.actionsEnd - a.width)
            if (data.height !== undefined)
                compare(bar.height, data.height, "tallest item (48) plus 12")
            else
                compare(bar.height, title.implicitHeight + 12)
            compare(findChild(bar, "backButton").visible, data.back)
        }

        function test_longTitleStaysOnOneLineBesideTheActions() {
            var bar = make({ back: true, actions: true },
                           "Members of a roll with a very long name that cannot fit at all")
            var title = findChild(bar, "title")
            verify(title.truncated)
            compare(title.lineCount, 1)
            var t = frameOf(bar, "title")
            var a = frameOf(bar, "actions")
            compare(t.x + t.width, a.x)
            compare(a.x + a.width, 386)
        }

        function test_backButtonRunsTheCallback() {
            var bar = make({ back: false, actions: false })
            var runs = 0
            bar.backAction = function() { runs += 1 }
            var back = findChild(bar, "backButton")
            compare(back.accessibleName, "Back")
            mouseClick(back)
            compare(runs, 1)
        }
    }
}
