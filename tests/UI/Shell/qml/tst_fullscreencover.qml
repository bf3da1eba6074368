import QtQuick
import QtTest
import Brelic.Shell

Item {
    id: root
    width: 390
    height: 844

    // The screen beneath: it has the keyboard before the cover comes, and
    // counts the keys and taps that reach it.
    Rectangle {
        id: beneath
        anchors.fill: parent
        color: "gray"
        focus: true
        property int keys: 0
        property int taps: 0
        Keys.onPressed: keys++
        MouseArea {
            anchors.fill: parent
            onClicked: beneath.taps++
        }
    }

    FullScreenCover {
        id: cover
        sourceComponent: Component {
            Rectangle {
                color: "black"
                property int keys: 0
                property int backs: 0
                Keys.onPressed: keys++
                function back() {
                    backs++
                    return true
                }
            }
        }
    }

    FullScreenCover {
        id: addressed
        source: Qt.resolvedUrl("CoverContent.qml")
        sourceProperties: ({ label: "from the cover" })
    }

    TestCase {
        name: "FullScreenCover"
        when: windowShown

        function init() {
            cover.shown = false
            addressed.shown = false
            tryCompare(cover, "present", false)
            tryCompare(addressed, "present", false)
            beneath.forceActiveFocus()
            beneath.keys = 0
            beneath.taps = 0
        }
        function topOf(item) { return item.mapToItem(root, 0, 0).y }

        function test_risesWithTheKeyboardAndSinksBeforeItGoes() {
            cover.shown = true
            const content = cover.item
            verify(content !== null)
            // From the bottom edge, ease-out over 0.2 s.
            verify(!cover.settled)
            verify(topOf(content) > root.height / 2)
            tryCompare(cover, "settled", true, 5000)
            compare(topOf(content), 0)

            verify(content.activeFocus)
            keyClick(Qt.Key_Right)
            compare(content.keys, 1)
            compare(beneath.keys, 0)
            mouseClick(root, root.width / 2, root.height / 2)
            compare(beneath.taps, 0)
            // In front of the screens: a back press reaches the content.
            verify(!FrontLayers.isEmpty())
            compare(FrontLayers.back(), true)
            compare(content.backs, 1)

            // Still drawn while it sinks, but the screen beneath has the
            // keyboard and the taps again.
            cover.shown = false
            verify(cover.present)
            compare(cover.item, content)
            verify(FrontLayers.isEmpty())
            verify(beneath.activeFocus)
            keyClick(Qt.Key_Right)
            compare(beneath.keys, 1)
            compare(content.keys, 1)
            mouseClick(root, root.width / 2, root.height / 2)
            compare(beneath.taps, 1)
            tryVerify(function() { return topOf(content) > root.height / 2 }, 5000)
            tryCompare(cover, "present", false, 5000)
            compare(cover.item, null)
        }

        // A showing that comes while the last one still sinks starts afresh.
        function test_showingAgainWhileItSinksBuildsNewContent() {
            cover.shown = true
            const first = cover.item
            first.keys = 7
            tryCompare(cover, "settled", true, 5000)
            cover.shown = false
            cover.shown = true
            verify(cover.item !== null)
            compare(cover.item.keys, 0)
            verify(cover.item.activeFocus)
            tryCompare(cover, "settled", true, 5000)
            compare(topOf(cover.item), 0)
        }

        // Content by address is made at each showing, afresh and with the
        // properties the cover passes it, and none of it before the first.
        function test_contentByAddressIsMadeAtEachShowing() {
            compare(addressed.item, null)
            addressed.shown = true
            const first = addressed.item
            verify(first !== null)
            compare(first.label, "from the cover")
            verify(first.activeFocus)
            first.keys = 7
            tryCompare(addressed, "settled", true, 5000)
            addressed.shown = false
            addressed.shown = true
            verify(addressed.item !== null)
            compare(addressed.item.keys, 0)
            compare(addressed.item.label, "from the cover")
            addressed.shown = false
            tryCompare(addressed, "present", false, 5000)
            compare(addressed.item, null)
        }
    }
}
