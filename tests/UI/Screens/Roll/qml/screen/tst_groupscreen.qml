import QtQuick
import QtTest
import Brelic.Components
import Brelic.Shell
import Brelic.Screens.Roll
import Brelic.RollFixture

Item {
    id: window
    width: 390
    height: 844

    Overlays { id: appOverlays }

    Component {
        id: screenComponent
        GroupScreen {
            width: window.width
            height: window.height
            overlays: appOverlays
        }
    }

    TestCase {
        name: "GroupScreen"
        when: windowShown

        function open(gid) {
            appOverlays.closeDialog()
            return createTemporaryObject(screenComponent, window, { groupId: gid })
        }
        function vm(screen) { return findChild(screen, "viewModel") }
        function list(screen) { return findChild(screen, "rollList") }
        // The kinds of the rows, in order.
        function kinds(screen) {
            const view = list(screen)
            const result = []
            for (let i = 0; i < view.count; ++i) {
                const item = view.itemAtIndex(i)
                result.push(item ? item.kind : "?")
            }
            return result.join(",")
        }
        function loaded(screen) {
            tryVerify(function() { return !vm(screen).state.isLoading }, 20000)
        }
        function rowOf(screen, id) { return findChild(list(screen), "row_" + id) }
        function tile(screen, pid) { return findChild(list(screen), "tile_" + pid) }
        function waitTile(screen, pid) {
            tryVerify(function() { const t = tile(screen, pid); return t !== null && t.visible && t.width > 0 }, 20000)
            return tile(screen, pid)
        }
        // The press selects, which rebuilds the rows: release where it was.
        function longPress(screen, item) {
            const at = item.mapToItem(window, item.width / 2, item.height / 2)
            mousePress(window, at.x, at.y)
            tryVerify(function() { return vm(screen).state.selecting }, 3000)
            mouseRelease(window, at.x, at.y)
        }
        // The selection bar has slid fully in.
        function barShown(screen) {
            const bar = findChild(screen, "selectionBar")
            tryCompare(findChild(screen, "selectionSlot"), "height", bar.implicitHeight, 3000)
            tryCompare(bar, "opacity", 1, 3000)
            return bar
        }

        function test_emptyRoll() {
            const roll = RollFixture.myRoll("Quiet weekend")
            const screen = open(roll.id)
            loaded(screen)
            tryCompare(list(screen), "count", 2, 10000)
            compare(kinds(screen), "header,empty")
            const empty = findChild(list(screen), "emptyRoll")
            compare(findChild(empty, "emptyTitle").text, "Nothing developed yet")
            compare(findChild(empty, "emptyBody").text, "Take the first one — everyone on the roll sees it straight away.")
            compare(findChild(empty, "emptyAction").visible, false)
            const header = findChild(list(screen), "groupHeader")
            tryCompare(findChild(header, "groupName"), "text", "Quiet weekend")
            compare(findChild(header, "countsLine").shownText, "0 EXPOSURES · 1 FRIEND")
            compare(findChild(header, "slideshowButton").visible, false)
            compare(findChild(screen, "bottomBar").visible, true)
            compare(findChild(screen, "selectionBar").visible, false)
        }

        function test_photosMakeDaySectionsWithAHero() {
            const roll = RollFixture.myRoll("Lisbon")
            const ids = []
            for (let i = 0; i < 5; ++i)
                ids.push(RollFixture.addPhoto(roll.id, { minutesAgo: 5 - i }))
            const starred = RollFixture.addPhoto(roll.id, { minutesAgo: 10, starredBy: [RollFixture.myUid] })
            const screen = open(roll.id)
            loaded(screen)
            // The five newer photos come first as tiles, then the starred hero.
            tryCompare(list(screen), "count", 5, 20000)
            tryVerify(function() { return kinds(screen) === "header,section,tiles,tiles,hero" }, 10000)
            verify(findChild(list(screen), "hero_" + starred) !== null)
            compare(findChild(findChild(list(screen), "section"), "sectionLabel").text, "TODAY")
            compare(findChild(findChild(list(screen), "hero_" + starred), "heroCaption").shownText, "MOST STARRED · MAYA")
            // The newest photo leads the first tile row.
            const first = waitTile(screen, ids[4])
            verify(first.mapToItem(screen, 0, 0).x < waitTile(screen, ids[3]).mapToItem(screen, 0, 0).x)
            const header = findChild(list(screen), "groupHeader")
            tryCompare(findChild(header, "countsLine"), "shownText", "6 EXPOSURES · 1 FRIEND")
            compare(findChild(header, "slideshowButton").visible, true)
        }

        function test_pickedPhotosAreUploaded() {
            const roll = RollFixture.myRoll("Picks")
            const screen = open(roll.id)
            loaded(screen)
            findChild(screen, "photoPicker").picked(RollFixture.pickableFiles(2))
            tryVerify(function() { return RollFixture.photoDocuments(roll.id) === 2 }, 60000)
            tryVerify(function() { return kinds(screen) === "header,section,hero,tiles" }, 20000)
        }

        function test_longPressSelectsAndTapToggles() {
            const roll = RollFixture.myRoll("Selecting")
            const a = RollFixture.addPhoto(roll.id, { minutesAgo: 1 })
            const b = RollFixture.addPhoto(roll.id, { minutesAgo: 2 })
            const c = RollFixture.addPhoto(roll.id, { minutesAgo: 3 })
            const screen = open(roll.id)
            loaded(screen)
            // a is the hero; b and c are tiles.
            longPress(screen, waitTile(screen, b))
            compare(vm(screen).state.selectedIds, [b])
            // No header, no hero: every photo is a tile.
            tryVerify(function() { return kinds(screen) === "section,tiles" }, 10000)
            tryCompare(findChild(screen, "bottomBar"), "visible", false, 3000)
            tryCompare(findChild(screen, "selectionBar"), "visible", true, 3000)
            tryCompare(findChild(screen, "selectionBar"), "opacity", 1, 3000)
            compare(findChild(findChild(screen, "selectionBar"), "countText").text, "1 selected")
            compare(screen.viewerRequest, null)

            // Taps toggle while selecting, and open nothing.
            mouseClick(waitTile(screen, a))
            tryVerify(function() { return vm(screen).state.selectedCount === 2 }, 5000)
            compare(findChild(findChild(screen, "selectionBar"), "countText").text, "2 selected")
            mouseClick(waitTile(screen, a))
            mouseClick(waitTile(screen, b))
            tryVerify(function() { return !vm(screen).state.selecting }, 5000)
            compare(screen.viewerRequest, null)
            tryVerify(function() { return kinds(screen) === "header,section,hero,tiles" }, 10000)
            tryCompare(findChild(screen, "bottomBar"), "visible", true, 3000)
            tryCompare(findChild(screen, "selectionBar"), "visible", false, 3000)
        }

        function test_tapOpensTheViewerWithTheFilter() {
            const roll = RollFixture.myRoll("Viewer")
            const starred = RollFixture.addPhoto(roll.id, { minutesAgo: 1, starredBy: [RollFixture.myUid] })
            const plain = RollFixture.addPhoto(roll.id, { minutesAgo: 2 })
            const other = RollFixture.addPhoto(roll.id, { minutesAgo: 3, starredBy: [RollFixture.myUid] })
            const screen = open(roll.id)
            loaded(screen)
            mouseClick(waitTile(screen, plain))
            compare(screen.viewerRequest.photoId, plain)
            compare(screen.viewerRequest.filterRaw, "all")
            compare(screen.viewerRequest.slideshow, false)
            screen.closeViewer()

            mouseClick(findChild(findChild(list(screen), "groupHeader"), "starredChip"))
            tryVerify(function() { return vm(screen).state.filterKind === 1 }, 5000)
            tryVerify(function() { return tile(screen, plain) === null && tile(screen, other) !== null }, 20000)
            mouseClick(waitTile(screen, other))
            compare(screen.viewerRequest.photoId, other)
            compare(screen.viewerRequest.filterRaw, "fav")
            screen.closeViewer()

            mouseClick(findChild(findChild(list(screen), "groupHeader"), "slideshowButton"))
            compare(screen.viewerRequest.photoId, "")
            compare(screen.viewerRequest.filterRaw, "fav")
            compare(screen.viewerRequest.slideshow, true)
            verify(starred.length > 0)
        }

        function test_viewerCoverGetsTheRequestAndCloses() {
            const roll = RollFixture.myRoll("Viewer cover")
            const photo = RollFixture.addPhoto(roll.id, { minutesAgo: 1 })
            const screen = open(roll.id)
            loaded(screen)
            tryVerify(function() { return findChild(list(screen), "hero_" + photo) !== null }, 20000)
            mouseClick(findChild(list(screen), "hero_" + photo))
            const cover = findChild(screen, "viewerCover")
            tryVerify(function() { return cover.item !== null && cover.item.item !== null }, 5000)
            const viewer = cover.item.item
            compare(viewer.objectName, "viewerStub")
            compare(viewer.overlays, appOverlays)
            compare(viewer.groupId, roll.id)
            compare(viewer.initialPhotoId, photo)
            compare(viewer.filterRaw, "all")
            compare(viewer.startsInSlideshow, false)
            viewer.close()
            tryCompare(screen, "viewerRequest", null, 3000)
            tryCompare(cover, "shown", false)
            tryVerify(function() { return cover.item === null }, 3000)

            // Each request presents a new viewer.
            mouseClick(findChild(findChild(list(screen), "groupHeader"), "slideshowButton"))
            tryVerify(function() { return cover.item !== null && cover.item.item !== null }, 5000)
            verify(cover.item.item !== viewer)
            compare(cover.item.item.initialPhotoId, "")
            compare(cover.item.item.startsInSlideshow, true)
            cover.item.item.close()
            tryCompare(screen, "viewerRequest", null, 3000)
        }

        // While the roll is open a viewer is kept made, with no roll; a tap
        // hands it the request, and the next tap gets a new one.
        function test_viewerMadeAheadGetsTheRequest() {
            const roll = RollFixture.myRoll("Viewer ahead")
            const photo = RollFixture.addPhoto(roll.id, { minutesAgo: 1 })
            const screen = open(roll.id)
            loaded(screen)
            tryVerify(function() { return screen.spareViewer !== null }, 10000)
            const ahead = screen.spareViewer
            compare(ahead.groupId, "")
            verify(!ahead.visible)
            tryVerify(function() { return findChild(list(screen), "hero_" + photo) !== null }, 20000)
            mouseClick(findChild(list(screen), "hero_" + photo))
            const cover = findChild(screen, "viewerCover")
            tryVerify(function() { return cover.item !== null && cover.item.item !== null }, 5000)
            compare(cover.item.item, ahead)
            compare(screen.spareViewer, null)
            compare(ahead.groupId, roll.id)
            compare(ahead.initialPhotoId, photo)
            compare(ahead.filterRaw, "all")
            compare(ahead.startsInSlideshow, false)
            verify(ahead.visible)
            compare(ahead.width, window.width)
            ahead.close()
            tryCompare(screen, "viewerRequest", null, 3000)
            tryVerify(function() { return cover.item === null }, 3000)
            tryVerify(function() { return screen.spareViewer !== null }, 10000)
            verify(screen.spareViewer !== ahead)
        }

        function test_deleteConfirmationCountsOnlyOwnPhotos() {
            const roll = RollFixture.rollOf("Dana Wu", "Dana's roll")
            const dana = RollFixture.join("Dana Wu", roll.code)
            RollFixture.joinMe(roll.code)
            const mine = RollFixture.addPhoto(roll.id, { minutesAgo: 1 })
            RollFixture.addPhoto(roll.id, { minutesAgo: 2, uploader: dana, uploaderName: "Dana Wu" })
            RollFixture.addPhoto(roll.id, { minutesAgo: 3, uploader: dana, uploaderName: "Dana Wu" })
            const screen = open(roll.id)
            loaded(screen)
            tryVerify(function() { return vm(screen).state.photoTotal === 3 }, 20000)
            vm(screen).toggleSelection(mine)
            tryVerify(function() { return vm(screen).state.selecting }, 5000)
            const bar = barShown(screen)
            mouseClick(findChild(bar, "selectAllButton"))
            tryVerify(function() { return vm(screen).state.selectedCount === 3 }, 5000)
            tryCompare(findChild(bar, "deleteButton"), "visible", true)

            mouseClick(findChild(bar, "deleteButton"))
            compare(appOverlays.hasDialog, true)
            compare(appOverlays.dialogTitle, "Delete 1 photo?")
            compare(appOverlays.dialogMessage, "They're removed for everyone in the roll and can't be recovered.\n\n"
                    + "2 of your selection were uploaded by someone else and will be left alone.")
            compare(appOverlays.confirmLabel, "Delete")
            compare(appOverlays.dismissLabel, "Cancel")
            appOverlays.performDismiss()
            compare(appOverlays.hasDialog, false)
            compare(RollFixture.photoDocuments(roll.id), 3)

            mouseClick(findChild(bar, "deleteButton"))
            appOverlays.performConfirm()
            compare(appOverlays.hasDialog, false)
            tryVerify(function() { return RollFixture.photoDocuments(roll.id) === 2 }, 20000)
            tryCompare(appOverlays, "snackbar", "Deleted 1 photo", 20000)
            tryVerify(function() { return !vm(screen).state.selecting }, 10000)
        }

        // The confirmation outlives the screen that asked: confirmed then, it
        // only closes.
        function test_deleteConfirmedAfterTheScreenWentDoesNothing() {
            failOnWarning(/callback threw/)
            const roll = RollFixture.myRoll("Gone screen's roll")
            RollFixture.addPhoto(roll.id, { minutesAgo: 1 })
            const screen = open(roll.id)
            loaded(screen)
            tryVerify(function() { return vm(screen).state.photoTotal === 1 }, 20000)
            vm(screen).selectAll()
            mouseClick(findChild(barShown(screen), "deleteButton"))
            compare(appOverlays.dialogTitle, "Delete 1 photo?")
            screen.destroy()
            tryVerify(function() { return screen.groupId === undefined }, 5000)
            appOverlays.performConfirm()
            compare(appOverlays.hasDialog, false)
            compare(RollFixture.photoDocuments(roll.id), 1)
        }

        function test_adminDeletesEverySelectedPhoto() {
            const roll = RollFixture.myRoll("Admin's roll")
            const ben = RollFixture.join("Ben Okafor", roll.code)
            const a = RollFixture.addPhoto(roll.id, { minutesAgo: 1 })
            RollFixture.addPhoto(roll.id, { minutesAgo: 2, uploader: ben, uploaderName: "Ben Okafor" })
            const screen = open(roll.id)
            loaded(screen)
            tryVerify(function() { return vm(screen).state.photoTotal === 2 }, 20000)
            vm(screen).selectAll()
            tryVerify(function() { return vm(screen).state.selectedCount === 2 }, 5000)
            mouseClick(findChild(barShown(screen), "deleteButton"))
            compare(appOverlays.dialogTitle, "Delete 2 photos?")
            compare(appOverlays.dialogMessage, "They're removed for everyone in the roll and can't be recovered.")
            appOverlays.performConfirm()
            tryVerify(function() { return RollFixture.photoDocuments(roll.id) === 0 }, 20000)
            tryCompare(appOverlays, "snackbar", "Deleted 2 photos", 20000)
            tryVerify(function() { return kinds(screen) === "header,empty" }, 20000)
            verify(a.length > 0)
        }

        function test_saveShowsHowManyWereSaved() {
            const roll = RollFixture.myRoll("Saving")
            const a = RollFixture.addPhoto(roll.id, { minutesAgo: 1 })
            const screen = open(roll.id)
            loaded(screen)
            tryVerify(function() { return vm(screen).state.photoTotal === 1 }, 20000)
            vm(screen).toggleSelection(a)
            tryVerify(function() { return vm(screen).state.selecting }, 5000)
            mouseClick(findChild(barShown(screen), "saveButton"))
            tryCompare(appOverlays, "snackbar", "Saved 1 photo to your photos", 30000)
            tryVerify(function() { return !vm(screen).state.selecting }, 5000)
        }

        function test_removedDialogOnce() {
            const roll = RollFixture.rollOf("Erin Hale", "Erin's roll")
            RollFixture.joinMe(roll.code)
            const screen = open(roll.id)
            loaded(screen)
            tryVerify(function() { return vm(screen).state.hasGroup }, 20000)
            const backSpy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'back' }", screen)
            backSpy.target = screen

            RollFixture.removeMe("Erin Hale", roll.id)
            tryCompare(appOverlays, "dialogTitle", "You're no longer in this roll", 20000)
            compare(appOverlays.dialogMessage, "An admin removed you, so its photos aren't available any more.")
            compare(appOverlays.confirmLabel, "OK")
            compare(appOverlays.hasDismiss, false)
            // A tap outside does what OK does.
            appOverlays.requestDismiss()
            compare(appOverlays.hasDialog, false)
            compare(backSpy.count, 1)

            // Back in and removed again, on the same screen: no second dialog.
            RollFixture.joinMe(roll.code)
            tryVerify(function() { return !vm(screen).state.accessRevoked }, 20000)
            RollFixture.removeMe("Erin Hale", roll.id)
            tryVerify(function() { return vm(screen).state.accessRevoked }, 20000)
            compare(appOverlays.hasDialog, false)
            compare(backSpy.count, 1)
        }

        function test_removedDialogOkGoesBack() {
            const roll = RollFixture.rollOf("Erin Hale", "Erin's second roll")
            RollFixture.joinMe(roll.code)
            const screen = open(roll.id)
            loaded(screen)
            tryVerify(function() { return vm(screen).state.hasGroup }, 20000)
            const backSpy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'back' }", screen)
            backSpy.target = screen
            RollFixture.removeMe("Erin Hale", roll.id)
            tryCompare(appOverlays, "dialogTitle", "You're no longer in this roll", 20000)
            appOverlays.performConfirm()
            compare(appOverlays.hasDialog, false)
            compare(backSpy.count, 1)
        }

        function test_filterChipsAndFaces() {
            const roll = RollFixture.myRoll("Filters")
            const ben = RollFixture.join("Ben Okafor", roll.code)
            const cleo = RollFixture.join("Cleo Park", roll.code)
            const mine = RollFixture.addPhoto(roll.id, { minutesAgo: 1, starredBy: [RollFixture.myUid] })
            const bens = RollFixture.addPhoto(roll.id, { minutesAgo: 2, uploader: ben, uploaderName: "Ben Okafor" })
            const screen = open(roll.id)
            loaded(screen)
            tryVerify(function() { return vm(screen).state.photoTotal === 2 }, 20000)
            const header = function() { return findChild(list(screen), "groupHeader") }
            tryVerify(function() { return findChild(header(), "memberAvatar_" + cleo) !== null }, 20000)

            mouseClick(findChild(header(), "starredChip"))
            tryVerify(function() { return vm(screen).state.filterCode === "fav" && vm(screen).state.photoTotal === 1 }, 20000)

            mouseClick(findChild(header(), "memberAvatar_" + ben))
            tryVerify(function() { return findChild(list(screen), "hero_" + bens) !== null }, 20000)
            compare(vm(screen).state.filterUid, ben)
            compare(vm(screen).state.photoTotal, 1)
            compare(findChild(header(), "uploaderChip").visible, true)
            compare(findChild(header(), "uploaderChip").text, "Ben")

            mouseClick(findChild(header(), "memberAvatar_" + cleo))
            tryVerify(function() { return kinds(screen) === "header,emptyFiltered" }, 20000)
            const empty = findChild(list(screen), "emptyFiltered")
            compare(findChild(empty, "emptyTitle").text, "No photos from Cleo")
            compare(findChild(empty, "emptyBody").text, "Nothing here yet. Clear the filter to see the whole roll.")
            const showAll = findChild(empty, "emptyAction")
            tryCompare(showAll, "visible", true)
            mouseClick(showAll)
            tryVerify(function() { return vm(screen).state.filterKind === 0 && vm(screen).state.photoTotal === 2 }, 20000)

            mouseClick(findChild(header(), "memberAvatar_" + RollFixture.myUid))
            tryVerify(function() { return vm(screen).state.filterKind === 2 }, 5000)
            compare(findChild(header(), "uploaderChip").text, "You")
            // The ringed face clears the filter again.
            mouseClick(findChild(header(), "memberAvatar_" + RollFixture.myUid))
            tryVerify(function() { return vm(screen).state.filterKind === 0 }, 5000)
            verify(mine.length > 0)
        }

        function test_failedUploadsShowAndCancel() {
            const roll = RollFixture.myRoll("Uploads")
            const failed = RollFixture.addPending(roll.id, 0.4, true, 30)
            const screen = open(roll.id)
            loaded(screen)
            tryVerify(function() { return kinds(screen) === "header,failed,uploadingHeader,pending" }, 20000)
            compare(findChild(findChild(list(screen), "failedBanner"), "message").text, "1 photo didn't upload")
            const tileItem = findChild(list(screen), "pending_" + failed)
            verify(tileItem !== null)
            compare(findChild(tileItem, "failedText").visible, true)
            mouseClick(findChild(tileItem, "cancelButton"))
            tryVerify(function() { return kinds(screen) === "header,empty" }, 20000)
        }

        function test_loadingRowAsksForOlderPhotos() {
            const roll = RollFixture.myRoll("Many")
            for (let i = 0; i < 61; ++i)
                RollFixture.addPhoto(roll.id, { minutesAgo: i, bare: true })
            const screen = open(roll.id)
            loaded(screen)
            // The first page holds 60, so older ones may exist.
            tryVerify(function() { return vm(screen).state.photoTotal === 60 && vm(screen).state.hasMore }, 20000)
            const view = list(screen)
            // Far below, the loading row is not built yet, so nothing was asked.
            compare(vm(screen).state.photoTotal, 60)
            view.positionViewAtEnd()
            tryVerify(function() { const last = view.itemAtIndex(view.count - 1); return last && last.kind === "loadingMore" || vm(screen).state.photoTotal === 61 }, 10000)
            tryVerify(function() { return vm(screen).state.photoTotal === 61 }, 20000)
            tryVerify(function() { return !vm(screen).state.hasMore }, 20000)
            tryVerify(function() { return view.itemAtIndex(view.count - 1).kind === "tiles" }, 10000)
        }

        // In a screen tall enough for every row, the loading row is made inside
        // the view and stays there as pages come in: each page still follows.
        function test_loadingRowMadeInViewKeepsPaging() {
            const roll = RollFixture.myRoll("Tall")
            for (let i = 0; i < 121; ++i)
                RollFixture.addPhoto(roll.id, { minutesAgo: i, bare: true })
            const screen = open(roll.id)
            // Taller before any row arrives, so every row is made inside the view.
            screen.height = 12000
            loaded(screen)
            tryVerify(function() { return vm(screen).state.photoTotal === 121 }, 30000)
            tryVerify(function() { return !vm(screen).state.hasMore }, 20000)
        }

        // A mark is made only while it shows, so a missing one counts as hidden.
        function shows(item, name) {
            const found = findChild(item, name)
            return found !== null && found.visible
        }
        // The rows in view, each checked against what it stands for: its name,
        // its photos' tiles (named, marked, developed) and no cell beyond them.
        function checkRowsInView(screen, marks) {
            const view = list(screen)
            for (let i = 0; i < view.count; ++i) {
                const row = view.itemAtIndex(i)
                if (!row || !row.visible || row.y + row.height < view.contentY || row.y > view.contentY + view.height)
                    continue
                compare(row.objectName, "row_" + row.rowId)
                compare(rowOf(screen, row.rowId), row)
                if (row.kind === "hero") {
                    const hero = findChild(list(screen), "hero_" + row.photo.id)
                    compare(hero.parent, row)
                    tryVerify(function() { return findChild(hero, "heroImage").p === 1 }, 20000, row.photo.id)
                }
                if (row.kind !== "tiles")
                    continue
                let cells = 0
                for (let c = 0; c < row.children.length; ++c)
                    cells += row.children[c].visible ? 1 : 0
                compare(cells, row.photos.length, row.rowId)
                for (const photo of row.photos) {
                    const t = tile(screen, photo.id)
                    compare(t.parent, row)
                    verify(t.visible)
                    compare(shows(t, "starMark"), marks[photo.id].star, photo.id)
                    compare(shows(t, "reactionBadge"), marks[photo.id].reactions > 0, photo.id)
                    if (marks[photo.id].reactions > 0)
                        compare(findChild(t, "reactionCount").shownText, String(marks[photo.id].reactions))
                    const image = findChild(t, "tileImage")
                    tryVerify(function() { return image.status === LoaderImage.Ready && image.p === 1 }, 20000, photo.id)
                }
            }
        }

        // Rows made while the list scrolls (ahead of the view, between frames)
        // show their own photos: named for them, with their marks, developed.
        function test_rowsMadeWhileScrollingShowTheirPhotos() {
            const roll = RollFixture.myRoll("Long roll")
            const marks = {}
            for (let i = 0; i < 60; ++i) {
                const spec = { minutesAgo: i, hue: (i * 37) % 360 }
                if (i % 7 === 3)
                    spec.starredBy = [RollFixture.myUid]
                if (i % 5 === 1)
                    spec.reactions = i % 4 + 1
                marks[RollFixture.addPhoto(roll.id, spec)] = { star: i % 7 === 3, reactions: spec.reactions || 0 }
            }
            const screen = open(roll.id)
            loaded(screen)
            tryVerify(function() { return vm(screen).state.photoTotal === 60 }, 30000)
            const view = list(screen)
            tryVerify(function() { return view.contentHeight > 3 * view.height }, 10000)
            checkRowsInView(screen, marks)

            // Down in steps, as a finger scrolls, then back to the top at once.
            const bottom = view.originY + view.contentHeight - view.height
            for (let y = view.contentY; y < bottom; y += 150)
                view.contentY = y
            view.contentY = bottom
            checkRowsInView(screen, marks)
            view.contentY = view.originY
            checkRowsInView(screen, marks)
            compare(findChild(list(screen), "groupHeader").visible, true)
        }

        function test_bottomBarButtons() {
            const roll = RollFixture.myRoll("Bottom bar")
            const screen = open(roll.id)
            loaded(screen)
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'openMembers' }", screen)
            spy.target = screen
            compare(findChild(screen, "pickerButton").accessibleName, "Upload from gallery")
            compare(findChild(screen, "shutter").accessibleName, "Take photo")
            mouseClick(findChild(screen, "bottomMembersButton"))
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], roll.id)

            // The header's buttons reach the navigation with this roll's id.
            const settingsSpy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'openSettings' }", screen)
            settingsSpy.target = screen
            const backSpy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'back' }", screen)
            backSpy.target = screen
            const header = findChild(list(screen), "groupHeader")
            mouseClick(findChild(header, "settingsButton"))
            mouseClick(findChild(header, "membersButton"))
            mouseClick(findChild(header, "backButton"))
            compare(settingsSpy.count, 1)
            compare(settingsSpy.signalArguments[0][0], roll.id)
            compare(spy.count, 2)
            compare(spy.signalArguments[1][0], roll.id)
            compare(backSpy.count, 1)
            mouseClick(findChild(screen, "shutter"))
            compare(screen.cameraOpen, true)
            tryVerify(function() { return findChild(screen, "cameraCover").item !== null }, 5000)
            findChild(screen, "cameraCover").item.finish(false)
            compare(screen.cameraOpen, false)
        }
    }
}
