import QtQuick
import QtTest
import Brelic.Theme
import Brelic.Components
import Brelic.Shell
import Brelic.Screens.Activity

Item {
    id: root
    width: 390
    height: 844

    Overlays { id: appOverlays }
    ActivityListModel { id: fixture }
    ActivityView {
        id: view
        anchors.fill: parent
        events: fixture
    }
    SignalSpy { id: rowTaps; target: view; signalName: "rowTapped" }

    Component {
        id: screenComponent
        ActivityScreen { anchors.fill: parent; overlays: appOverlays }
    }

    function entry(id, type, extra) {
        const e = { eventId: id, groupId: "g-" + id, groupName: "Goa", type: type, actorId: "u1",
                    actorName: "Maya", createdAt: Date.now() - 5 * 60000 - 1000 }
        for (const k in extra)
            e[k] = extra[k]
        return e
    }

    TestCase {
        name: "ActivityView"
        when: windowShown

        function init() {
            fixture.show([])
            rowTaps.clear()
        }

        function rows() {
            const list = findChild(view, "feed")
            const out = []
            for (let i = 0; i < list.contentItem.children.length; ++i) {
                const c = list.contentItem.children[i]
                if (c.sentence !== undefined)
                    out.push(c)
            }
            return out.sort((a, b) => a.y - b.y)
        }

        function test_emptyFeed() {
            compare(findChild(view, "emptyState").visible, true)
            compare(findChild(view, "feed").visible, false)
            const empty = findChild(view, "emptyState")
            compare(findChild(empty, "title").text, "Nothing yet")
            compare(empty.hasAction, false)
            compare(findChild(view, "topBar").title, "Activity")
        }

        // Sentence, time and thumbnail per row; a tap anywhere on a row names its roll.
        function test_rows() {
            fixture.show([
                entry("a", "PHOTOS_ADDED", { photoCount: 3, previewPhotoUrl: "https://127.0.0.1:1/p.jpg" }),
                entry("b", "MEMBER_JOINED", { createdAt: Date.now() + 3600000 }),
                entry("c", "REACTION", { reactionKey: "fire", createdAt: 0 }),
            ])
            compare(findChild(view, "emptyState").visible, false)
            tryVerify(() => rows().length === 3)
            const r = rows()
            compare(findChild(r[0], "sentence").text, "Maya added 3 photos to Goa")
            compare(findChild(r[0], "time").shownText, "5M AGO")
            compare(findChild(r[0], "thumbnail").visible, true)
            compare(findChild(r[1], "sentence").text, "Maya joined Goa")
            compare(findChild(r[1], "time").shownText, "JUST NOW")
            compare(findChild(r[1], "thumbnail").visible, false)
            compare(findChild(r[2], "sentence").text, "Maya reacted fire to your photo")
            compare(findChild(r[2], "time").shownText, "")
            // Without a thumbnail the sentence takes the freed width.
            verify(findChild(r[1], "sentence").width > findChild(r[0], "sentence").width)

            mouseClick(r[0], 5, 5)
            mouseClick(findChild(r[1], "avatar"))
            mouseClick(findChild(r[2], "time"))
            compare(rowTaps.count, 3)
            compare(rowTaps.signalArguments[0][0], "g-a")
            compare(rowTaps.signalArguments[1][0], "g-b")
            compare(rowTaps.signalArguments[2][0], "g-c")
        }

        // Names are shown as written, never as markup.
        function test_plainText() {
            fixture.show([entry("a", "MEMBER_LEFT", { actorName: "<b>Sam</b>" })])
            tryVerify(() => rows().length === 1)
            const sentence = findChild(rows()[0], "sentence")
            compare(sentence.text, "<b>Sam</b> left Goa")
            compare(sentence.textFormat, Text.PlainText)
        }
    }

    Loader { id: byUrl; anchors.fill: parent }

    TestCase {
        name: "ActivityScreen"
        when: windowShown

        // The shell builds the screen from its module's resource.
        function test_loadsByUrl() {
            byUrl.setSource("qrc:/Brelic/Screens/Activity/ActivityScreen.qml", { overlays: appOverlays })
            compare(byUrl.status, Loader.Ready)
            byUrl.source = ""
        }

        // The screen's own view model over the shared container: a roll made
        // by the signed-in person shows up live and opens on a tap.
        function test_liveFeedOpensTheRoll() {
            const screen = createTemporaryObject(screenComponent, root)
            const feedView = findChild(screen, "activityView")
            compare(findChild(feedView, "emptyState").visible, true)
            verify(backend.signUp("Maya", "maya@example.com") !== "")
            const rollId = backend.createRoll("Goa")
            verify(rollId !== "")
            const list = findChild(feedView, "feed")
            tryVerify(() => list.visible && list.count === 1, 20000)
            let opened = ""
            screen.openGroup.connect((id) => opened = id)
            tryVerify(() => list.itemAtIndex(0) !== null)
            const row = list.itemAtIndex(0)
            compare(findChild(row, "sentence").text, "Maya created Goa")
            mouseClick(row)
            compare(opened, rollId)
            backend.signOut()
            tryVerify(() => findChild(feedView, "emptyState").visible, 20000)
        }
    }
}
