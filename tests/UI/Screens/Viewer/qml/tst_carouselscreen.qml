import QtQuick
import QtTest
import Brelic.TestBarrier
import Brelic.Shell
import Brelic.Screens.Viewer
import Brelic.ViewerFixture

Item {
    id: window
    width: 390
    height: 844

    Overlays { id: appOverlays }

    Component {
        id: screenComponent
        CarouselScreen {
            width: window.width
            height: window.height
            overlays: appOverlays
            filterRaw: "all"
        }
    }

    OverlayHost {
        id: host
        anchors.fill: parent
        z: 10
        overlays: appOverlays
    }

    SignalSpy { id: closeSpy; signalName: "close" }
    Component { id: aheadHolder; FocusScope { visible: false } }

    TestCase {
        name: "CarouselScreen"
        when: windowShown

        // Four photos, newest first; shared by the tests that change nothing for good.
        property var roll: null

        function initTestCase() {
            roll = ViewerFixture.rollWithPhotos(4, ["Tram 28", "", "", ""])
        }

        function open(groupId, photoId, slideshow) {
            appOverlays.closeDialog()
            const screen = createTemporaryObject(screenComponent, window, {
                groupId: groupId,
                initialPhotoId: photoId || "",
                startsInSlideshow: slideshow === true
            })
            closeSpy.clear()
            closeSpy.target = screen
            return screen
        }
        function vm(screen) { return findChild(screen, "viewModel") }
        function loaded(screen, count) {
            tryVerify(function() { return !vm(screen).state.isLoading && vm(screen).state.count === count }, 30000)
            tryVerify(function() { return screen.currentId.length > 0 }, 5000)
            // The bars fade in; a click on them before that reaches nothing.
            const bars = findChild(screen, "bars")
            tryVerify(function() { return bars.opacity === (bars.shown ? 1 : 0) }, 5000)
        }
        function pager(screen) { return findChild(screen, "pager") }
        function shownIndex(screen) {
            const p = pager(screen)
            return p.indexAt(p.contentX + p.width / 2, p.height / 2)
        }
        // A drag in steps, as a finger moves.
        // `stepMs` slows it down (a quick short move is a flick).
        function drag(screen, dx, dy, stepMs) {
            const x = screen.width / 2
            const y = screen.height / 2
            mousePress(screen, x, y)
            const steps = 12
            for (let i = 1; i <= steps; ++i)
                mouseMove(screen, x + dx * i / steps, y + dy * i / steps, stepMs || -1)
            mouseRelease(screen, x + dx, y + dy)
        }
        function snackShows(text) {
            tryCompare(appOverlays, "snackbar", text, 20000)
        }

        function test_opensOnTheGivenPhoto() {
            const screen = open(roll.id, roll.photos[2])
            loaded(screen, 4)
            compare(screen.currentId, roll.photos[2])
            tryCompare(pager(screen), "moving", false)
            compare(shownIndex(screen), 2)
            compare(findChild(screen, "position").text, "3 / 4")
        }

        // A viewer made ahead, hidden and of no size, as the roll keeps one,
        // and handed its photo, its roll last, when it is shown.
        function test_madeAheadOpensAsAsked_data() {
            return [
                { tag: "photo", photo: 2, slideshow: false },
                { tag: "slideshow", photo: 1, slideshow: true }
            ]
        }
        function test_madeAheadOpensAsAsked(data) {
            const holder = createTemporaryObject(aheadHolder, window)
            IdleTimer.disabled = true // another viewer's slideshow
            const screen = screenComponent.createObject(holder, { groupId: "", width: 0, height: 0 })
            wait(100)
            screen.destroy()
            verify(IdleTimer.disabled)
            IdleTimer.disabled = false

            const ahead = screenComponent.createObject(holder, { groupId: "", width: 0, height: 0 })
            wait(100)
            verify(!IdleTimer.disabled)
            ahead.initialPhotoId = roll.photos[data.photo]
            ahead.startsInSlideshow = data.slideshow
            ahead.groupId = roll.id
            ahead.parent = window
            ahead.width = window.width
            ahead.height = window.height
            compare(ahead.controlsVisible, !data.slideshow)
            compare(IdleTimer.disabled, data.slideshow)
            loaded(ahead, 4)
            compare(ahead.currentId, roll.photos[data.photo])
            tryCompare(pager(ahead), "moving", false)
            compare(shownIndex(ahead), data.photo)
            ahead.destroy()
            tryVerify(function() { return !IdleTimer.disabled })
        }

        function test_opensOnTheNewestWithoutAKnownPhoto() {
            const screen = open(roll.id, "no-such-photo")
            loaded(screen, 4)
            compare(screen.currentId, roll.photos[0])
            compare(shownIndex(screen), 0)
            compare(findChild(screen, "caption").text, "Tram 28")
            verify(findChild(screen, "caption").visible)
        }

        function test_swipesPage() {
            const screen = open(roll.id, roll.photos[0])
            loaded(screen, 4)
            drag(screen, -220, 4)
            tryCompare(screen, "currentId", roll.photos[1])
            tryVerify(function() { return shownIndex(screen) === 1 })
            compare(findChild(screen, "position").text, "2 / 4")
            compare(screen.dismissOffset, 0)
            drag(screen, 220, -4)
            tryCompare(screen, "currentId", roll.photos[0])
            // A short, slow swipe goes back to where it was.
            drag(screen, -40, 0, 40)
            tryVerify(function() { return !findChild(screen, "pagerHost").busy() }, 5000)
            compare(screen.currentId, roll.photos[0])
            compare(shownIndex(screen), 0)
        }

        // The arrow keys page; Alt+Left is a back press and goes on to the
        // window (there is none here), so the page stays.
        function test_arrowKeys_data() {
            return [
                { tag: "right", key: Qt.Key_Right, modifiers: Qt.NoModifier, page: 2 },
                { tag: "left", key: Qt.Key_Left, modifiers: Qt.NoModifier, page: 0 },
                { tag: "alt+left", key: Qt.Key_Left, modifiers: Qt.AltModifier, page: 1 }
            ]
        }
        function test_arrowKeys(data) {
            const screen = open(roll.id, roll.photos[1])
            loaded(screen, 4)
            verify(screen.activeFocus)
            keyClick(data.key, data.modifiers)
            compare(screen.currentId, roll.photos[data.page])
            tryVerify(function() { return shownIndex(screen) === data.page })
            compare(closeSpy.count, 0)
        }

        function test_tapTogglesTheBars() {
            const screen = open(roll.id, roll.photos[0])
            loaded(screen, 4)
            verify(screen.controlsVisible)
            mouseClick(screen, screen.width / 2, screen.height / 2)
            tryCompare(screen, "controlsVisible", false)
            tryCompare(findChild(screen, "bars"), "visible", false)
            mouseClick(screen, screen.width / 2, screen.height / 2)
            tryCompare(screen, "controlsVisible", true)
        }

        function test_doubleTapZoomsAndBlocksPaging() {
            const screen = open(roll.id, roll.photos[0])
            loaded(screen, 4)
            mouseDoubleClickSequence(screen, screen.width / 2, screen.height / 2)
            tryCompare(screen, "isZoomed", true)
            const zoomable = findChild(screen, "zoomable_" + roll.photos[0])
            tryCompare(zoomable, "zoomScale", 2.5)
            // While zoomed a drag pans the photo instead of paging or closing.
            drag(screen, -150, 150)
            compare(screen.currentId, roll.photos[0])
            compare(screen.dismissOffset, 0)
            verify(zoomable.offsetX < 0 && zoomable.offsetY > 0)
            verify(screen.controlsVisible)
            mouseDoubleClickSequence(screen, screen.width / 2, screen.height / 2)
            tryCompare(screen, "isZoomed", false)
        }

        function test_reactionTogglesOnThePhotoOnScreen() {
            const screen = open(roll.id, roll.photos[1])
            loaded(screen, 4)
            // The chips are drawn afresh for every change: look them up each time.
            const chip = function() { return findChild(screen, "reaction_fire") }
            mouseClick(chip())
            tryCompare(vm(screen), "currentReaction", "fire", 20000)
            tryVerify(function() { return chip().mine && findChild(chip(), "count").visible }, 20000)
            compare(findChild(chip(), "count").text, "1")
            compare(findChild(screen, "reaction_heart").mine, false)
            mouseClick(chip())
            tryCompare(vm(screen), "currentReaction", "", 20000)
            tryVerify(function() { return !chip().mine && !findChild(chip(), "count").visible }, 20000)
        }

        function test_starTogglesAndCounts() {
            const screen = open(roll.id, roll.photos[3])
            loaded(screen, 4)
            const star = findChild(screen, "starAction")
            compare(findChild(screen, "starredBy").visible, false)
            mouseClick(star)
            tryCompare(star, "isFavorite", true, 20000)
            tryCompare(findChild(screen, "starredBy"), "text", "Starred by 1")
            compare(findChild(star, "starLabel").text, "Starred")
            mouseClick(star)
            tryCompare(star, "isFavorite", false, 20000)
            compare(findChild(screen, "starredBy").visible, false)
        }

        function test_captionDialogSavesTrimmed() {
            const screen = open(roll.id, roll.photos[2])
            loaded(screen, 4)
            mouseClick(findChild(screen, "moreButton"))
            const entry = findChild(screen, "menu_caption")
            verify(entry !== null)
            mouseClick(entry)
            tryCompare(appOverlays, "dialogTitle", "Caption")
            const draft = screen.captionDraft
            compare(draft.text, "")
            compare(draft.remainingText, "140 left")
            draft.text = "  Sunset over Alfama from the miradouro, the whole roll watching \n"
            draft.text = "x".repeat(141)
            compare(draft.text, "  Sunset over Alfama from the miradouro, the whole roll watching \n")
            appOverlays.performConfirm()
            compare(appOverlays.hasDialog, false)
            tryVerify(function() { return screen.current.caption === "Sunset over Alfama from the miradouro, the whole roll watching" }, 20000)
            compare(ViewerFixture.captionOf(roll.id, roll.photos[2]), "Sunset over Alfama from the miradouro, the whole roll watching")

            // The dialog starts from the stored caption. Cancel changes
            // nothing; an empty caption clears it.
            screen.editCaption(screen.current)
            tryCompare(appOverlays, "dialogTitle", "Caption")
            compare(screen.captionDraft.text, "Sunset over Alfama from the miradouro, the whole roll watching")
            tryCompare(findChild(host, "captionField"), "text", "Sunset over Alfama from the miradouro, the whole roll watching")
            screen.captionDraft.text = ""
            appOverlays.performDismiss()
            verify(Barrier.settled())
            compare(screen.current.caption, "Sunset over Alfama from the miradouro, the whole roll watching")
            screen.editCaption(screen.current)
            screen.captionDraft.text = "   "
            appOverlays.performConfirm()
            tryVerify(function() { return screen.current.hasCaption === false }, 20000)
        }

        function test_shareOpensTheSheetWithTheCopy() {
            const screen = open(roll.id, roll.photos[0])
            loaded(screen, 4)
            mouseClick(findChild(screen, "shareAction"))
            tryVerify(function() { return ViewerFixture.lastSharedFile.indexOf("Brelic_" + roll.photos[0] + ".jpg") >= 0 }, 20000)
            compare(vm(screen).event.kind, "")
        }

        function test_saveAndReportShowSnackbars() {
            const screen = open(roll.id, roll.photos[0])
            loaded(screen, 4)
            mouseClick(findChild(screen, "saveAction"))
            snackShows("Saved to your photos")
            mouseClick(findChild(screen, "moreButton"))
            mouseClick(findChild(screen, "menu_report"))
            snackShows("Reported — thanks for flagging it")
        }

        function test_dragToDismiss() {
            const screen = open(roll.id, roll.photos[0])
            loaded(screen, 4)
            drag(screen, 4, 60)
            tryCompare(screen, "dismissOffset", 0)
            compare(closeSpy.count, 0)
            drag(screen, 6, -150)
            compare(closeSpy.count, 1)
            compare(screen.currentId, roll.photos[0])
        }

        function test_deletingTheLastPhotoCloses() {
            const single = ViewerFixture.rollWithPhotos(1, [])
            const screen = open(single.id, single.photos[0])
            loaded(screen, 1)
            mouseClick(findChild(screen, "deleteAction"))
            tryCompare(closeSpy, "count", 1, 20000)
        }

        // A deleted photo leaves the viewer open; when the photo on screen
        // goes, the bars follow the page now shown.
        function test_removedPhotoOnScreen() {
            const two = ViewerFixture.rollWithPhotos(3, [])
            const screen = open(two.id, two.photos[1])
            loaded(screen, 3)
            ViewerFixture.removePhoto(two.id, two.photos[1])
            tryCompare(vm(screen).state, "count", 2, 20000)
            tryVerify(function() { return screen.currentId !== two.photos[1] })
            compare(screen.current.id, screen.currentId)
            compare(vm(screen).state.idAt(shownIndex(screen)), screen.currentId)
            mouseClick(findChild(screen, "deleteAction"))
            tryCompare(vm(screen).state, "count", 1, 20000)
            compare(closeSpy.count, 0)
        }

        // The zoom belongs to the page: when the zoomed photo goes, the page
        // now on screen swipes and drags down again.
        function test_zoomedPhotoDeleted_data() {
            return [
                { tag: "from the bar", fromBar: true },
                { tag: "by another phone", fromBar: false }
            ]
        }
        function test_zoomedPhotoDeleted(data) {
            const three = ViewerFixture.rollWithPhotos(3, [])
            const screen = open(three.id, three.photos[1])
            loaded(screen, 3)
            mouseDoubleClickSequence(screen, screen.width / 2, screen.height / 2)
            tryCompare(screen, "isZoomed", true)
            if (data.fromBar)
                mouseClick(findChild(screen, "deleteAction"))
            else
                ViewerFixture.removePhoto(three.id, three.photos[1])
            tryCompare(vm(screen).state, "count", 2, 20000)
            tryVerify(function() { return screen.currentId !== three.photos[1] })
            compare(screen.isZoomed, false)

            const shown = screen.currentId
            const other = shown === three.photos[0] ? three.photos[2] : three.photos[0]
            drag(screen, shown === three.photos[0] ? -220 : 220, 4)
            tryCompare(screen, "currentId", other)
            drag(screen, 6, 150)
            compare(closeSpy.count, 1)
        }

        function test_slideshowAdvancesAndStops() {
            const screen = open(roll.id, roll.photos[2], true)
            verify(!screen.controlsVisible)
            verify(screen.slideshowRunning)
            verify(IdleTimer.disabled)
            loaded(screen, 4)
            tryCompare(screen, "currentId", roll.photos[3], 20000)
            tryVerify(function() { return shownIndex(screen) === 3 }, 3000)
            tryCompare(screen, "slideshowRunning", false, 20000)
            verify(screen.controlsVisible)
            verify(!IdleTimer.disabled)
        }

        // The slideshow moving on from a zoomed photo leaves it whole again.
        function test_slideshowLeavesAZoomedPhoto() {
            const screen = open(roll.id, roll.photos[1], true)
            loaded(screen, 4)
            const zoomable = findChild(screen, "zoomable_" + roll.photos[1])
            zoomable.pinchChanged(3)
            zoomable.pinchEnded()
            verify(screen.isZoomed)
            tryCompare(screen, "currentId", roll.photos[2], 20000)
            compare(screen.isZoomed, false)
            compare(zoomable.zoomScale, 1)
        }

        function test_tapStopsTheSlideshow() {
            const screen = open(roll.id, "", true)
            loaded(screen, 4)
            compare(screen.currentId, roll.photos[0])
            mouseClick(screen, screen.width / 2, screen.height / 2)
            tryCompare(screen, "slideshowRunning", false)
            verify(screen.controlsVisible)
            tryCompare(findChild(screen, "bars"), "opacity", 1)
            // Play again from the menu: the bars hide.
            mouseClick(findChild(screen, "moreButton"))
            mouseClick(findChild(screen, "menu_slideshow"))
            verify(screen.slideshowRunning)
            verify(!screen.controlsVisible)
            verify(IdleTimer.disabled)
            screen.destroy()
            tryVerify(function() { return !IdleTimer.disabled })
        }
    }
}
