import QtQuick
import QtTest
import Brelic.Theme
import Brelic.Components
import Brelic.Shell
import Brelic.Screens.Home

Item {
    id: root
    width: 390
    height: 844

    Overlays { id: appOverlays }
    Component {
        id: screenComponent
        HomeScreen { anchors.fill: parent; overlays: appOverlays }
    }

    Loader { id: byUrl; anchors.fill: parent }

    TestCase {
        name: "HomeScreen"
        when: windowShown

        // The shell builds the screen from its module's resource with these properties.
        function test_loadsByUrl() {
            byUrl.setSource("qrc:/Brelic/Screens/Home/HomeScreen.qml", { overlays: appOverlays, cameraFirst: true })
            compare(byUrl.status, Loader.Ready)
            compare(byUrl.item.cameraFirst, true)
            byUrl.source = ""
        }

        function cardOf(screen, rollId) { return findChild(screen, "rollCard_" + rollId) }
        function opened(screen) {
            const log = []
            screen.openGroup.connect((id) => log.push(id))
            return log
        }

        // The screen's own view model over the shared container: signed out
        // it settles on the empty home; a roll and a failed upload arrive live;
        // on the home tab a card opens its roll at once.
        function test_liveHomeTab() {
            backend.signOut()
            const screen = createTemporaryObject(screenComponent, root)
            const log = opened(screen)
            const view = findChild(screen, "homeView")
            tryVerify(() => !view.isLoading, 20000)
            compare(findChild(view, "emptyHome").active, true)

            verify(backend.signUp("Maya", "maya@example.com") !== "")
            const rollId = backend.createRoll("Goa")
            tryVerify(() => cardOf(screen, rollId) !== null, 20000)
            compare(findChild(view, "emptyHome").active, false)
            compare(view.userName, "Maya")
            verify(findChild(view, "readout").shownText.endsWith(" · 1 ROLL"))

            backend.addFailedUpload()
            const box = findChild(view, "failedUploads")
            tryVerify(() => box.visible, 20000)
            compare(findChild(box, "message").text, "1 photo couldn't upload")

            mouseClick(cardOf(screen, rollId))
            compare(log, [rollId])
            compare(findChild(screen, "cameraCover").shown, false)
        }

        // The camera tab: a card opens the camera over everything; closing it
        // goes back to the list, sharing closes it and then opens the roll.
        function test_cameraTab() {
            backend.signOut()
            verify(backend.signUp("Ana", "ana@example.com") !== "")
            verify(backend.createRoll("Porto") !== "")
            const screen = createTemporaryObject(screenComponent, root, { cameraFirst: true })
            const log = opened(screen)
            const view = findChild(screen, "homeView")
            tryVerify(() => view.rollCount > 0, 20000)
            const list = findChild(view, "rollList")
            tryVerify(() => list.itemAtIndex(0) !== null)
            const rollId = list.itemAtIndex(0).rollId
            const cover = findChild(screen, "cameraCover")
            tryVerify(() => cardOf(screen, rollId) !== null)

            mouseClick(cardOf(screen, rollId))
            compare(log, [])
            compare(cover.shown, true)
            compare(cover.item.groupId, rollId)
            mouseClick(findChild(cover.item, "closeButton"))
            compare(cover.shown, false)
            compare(log, [])

            mouseClick(cardOf(screen, rollId))
            compare(cover.shown, true)
            cover.item.finish(true)
            compare(cover.shown, false)
            compare(screen.cameraGroupId, "")
            compare(log, [rollId])
        }
    }
}
