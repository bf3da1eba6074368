import QtQuick
import QtTest
import Brelic.Components

Item {
    id: top
    width: 400
    height: 700

    // A 300 x 400 view over content of `length`, with its indicator.
    Component {
        id: scrolling
        Item {
            property alias view: flick
            property alias indicator: bar
            property real length: 1600
            width: 300
            height: 400
            Flickable {
                id: flick
                anchors.fill: parent
                contentWidth: width
                contentHeight: parent.length
                clip: true
                Rectangle { width: 300; height: flick.contentHeight; color: "grey" }
            }
            QuorScrollIndicator { id: bar; flickable: flick }
        }
    }

    TestCase {
        name: "ScrollIndicator"
        when: windowShown

        // The track is the view's height less 3 at each end: 394.
        function test_thumbFollowsTheView_data() {
            return [
                { tag: "top", contentY: 0, y: 0, length: 98.5 },
                { tag: "middle", contentY: 600, y: 147.75, length: 98.5 },
                { tag: "bottom", contentY: 1200, y: 295.5, length: 98.5 },
                { tag: "overshoot at the top shortens it", contentY: -100, y: 0, length: 73.875 },
                { tag: "overshoot at the bottom shortens it", contentY: 1300, y: 320.125, length: 73.875 },
                { tag: "never below its minimum", contentY: -380, y: 0, length: 36 },
            ]
        }
        function test_thumbFollowsTheView(data) {
            const v = createTemporaryObject(scrolling, top)
            v.view.contentY = data.contentY
            const thumb = findChild(v.indicator, "scrollThumb")
            fuzzyCompare(thumb.y, data.y, 0.01)
            fuzzyCompare(thumb.height, data.length, 0.01)
            // Along the view's right edge, over it rather than in its content.
            compare(v.indicator.parent, v.view)
            compare(v.indicator.x + v.indicator.width, v.view.width - 3)
            compare(v.indicator.y, 3)
        }

        function test_showsWhileTheViewMovesThenFades() {
            const v = createTemporaryObject(scrolling, top)
            const thumb = findChild(v.indicator, "scrollThumb")
            verify(!thumb.visible, "at rest")
            v.view.flick(0, -4000)
            verify(v.view.moving)
            tryCompare(thumb, "opacity", 1, 5000)
            tryCompare(v.view, "moving", false, 20000)
            tryCompare(thumb, "visible", false, 5000)
        }

        function test_contentThatFitsShowsNone() {
            const v = createTemporaryObject(scrolling, top, { length: 400 })
            const thumb = findChild(v.indicator, "scrollThumb")
            v.view.flick(0, -4000)
            // The view cannot move: nothing to show, then or later.
            verify(!v.view.moving)
            verify(!v.indicator.active)
            verify(!thumb.visible)
        }
    }
}
