import QtQuick
import QtTest
import Brelic.Screens.Roll

Item {
    id: window
    width: 390
    height: 844

    Component {
        id: tileComponent
        PhotoTile { width: 112; uploaderName: "Someone" }
    }
    Component {
        id: heroComponent
        HeroTile { width: 350; uploaderName: "Maya Lind" }
    }
    Component {
        id: pendingComponent
        PendingTile { width: 112 }
    }
    Component {
        id: emptyComponent
        EmptyRoll { width: 350 }
    }
    Component {
        id: sectionComponent
        SectionHeader { width: 350 }
    }

    SignalSpy { id: clickSpy; signalName: "clicked" }
    SignalSpy { id: longSpy; signalName: "longClicked" }

    TestCase {
        name: "Tiles"
        when: windowShown

        function watch(item) {
            clickSpy.clear(); longSpy.clear()
            clickSpy.target = item; longSpy.target = item
        }

        function test_marks_data() {
            return [
                { tag: "selecting, not selected", selecting: true, selected: false, favorite: true, reactions: 3,
                  selection: true, check: false, star: false, badge: false, outline: false, inset: 0 },
                { tag: "selected", selecting: true, selected: true, favorite: true, reactions: 3,
                  selection: true, check: true, star: false, badge: false, outline: true, inset: 6 },
                { tag: "starred, no reactions", selecting: false, selected: false, favorite: true, reactions: 0,
                  selection: false, check: false, star: true, badge: false, outline: false, inset: 0 },
                { tag: "reactions only", selecting: false, selected: false, favorite: false, reactions: 3,
                  selection: false, check: false, star: false, badge: true, outline: false, inset: 0 },
                { tag: "nothing", selecting: false, selected: false, favorite: false, reactions: 0,
                  selection: false, check: false, star: false, badge: false, outline: false, inset: 0 }
            ]
        }
        // A mark is made only while it shows, so a missing one counts as hidden.
        function shows(item, name) {
            const found = findChild(item, name)
            return found !== null && found.visible
        }
        function checkMarks(tile, data) {
            compare(shows(tile, "selectionMark"), data.selection)
            compare(shows(tile, "checkmark"), data.check)
            compare(shows(tile, "starMark"), data.star)
            compare(shows(tile, "reactionBadge"), data.badge)
            compare(shows(tile, "selectedOutline"), data.outline)
            const frame = findChild(tile, "imageFrame")
            compare(frame.x, data.inset)
            compare(frame.width, tile.width - 2 * data.inset)
            if (data.badge)
                compare(findChild(tile, "reactionCount").shownText, String(data.reactions))
        }
        function test_marks(data) {
            const state = { isSelecting: data.selecting, isSelected: data.selected, isFavorite: data.favorite,
                            totalReactions: data.reactions }
            const tile = createTemporaryObject(tileComponent, window, state)
            compare(tile.height, tile.width)
            checkMarks(tile, data)

            // A tile made bare follows its photo's marks as they change, and
            // loses them again (as a tile shown for another photo does).
            const bare = { isSelecting: false, isSelected: false, isFavorite: false, totalReactions: 0 }
            const none = { selection: false, check: false, star: false, badge: false, outline: false, inset: 0 }
            const changing = createTemporaryObject(tileComponent, window, bare)
            checkMarks(changing, none)
            for (const key in state)
                changing[key] = state[key]
            checkMarks(changing, data)
            for (const key in bare)
                changing[key] = bare[key]
            checkMarks(changing, none)
        }

        function test_accessibleName_data() {
            return [
                { tag: "no caption", caption: "", name: "Someone", expected: "Photo by Someone" },
                { tag: "full name", caption: "", name: "Maya Lind", expected: "Photo by Maya Lind" },
                { tag: "caption", caption: "Sunset at the pier", name: "Maya Lind", expected: "Sunset at the pier" }
            ]
        }
        function test_accessibleName(data) {
            const tile = createTemporaryObject(tileComponent, window, { photoCaption: data.caption, uploaderName: data.name })
            compare(tile.Accessible.name, data.expected)
            const hero = createTemporaryObject(heroComponent, window, { photoCaption: data.caption, uploaderName: data.name })
            compare(hero.Accessible.name, data.expected)
        }

        function test_tapAndLongPress_data() {
            return [ { tag: "tile", component: tileComponent }, { tag: "hero", component: heroComponent } ]
        }
        function test_tapAndLongPress(data) {
            const item = createTemporaryObject(data.component, window)
            watch(item)
            mouseClick(item)
            compare(clickSpy.count, 1)
            compare(longSpy.count, 0)

            // Held: one long press once the time is reached, and no tap on release.
            mousePress(item)
            tryCompare(longSpy, "count", 1, 3000)
            compare(clickSpy.count, 1)
            mouseRelease(item)
            compare(clickSpy.count, 1)
            compare(longSpy.count, 1)
        }

        function test_longPressToleratesTenPoints() {
            const tile = createTemporaryObject(tileComponent, window)
            watch(tile)
            const area = findChild(tile, "pressArea")
            mousePress(tile, 50, 50)
            mouseMove(tile, 58, 56)
            tryCompare(longSpy, "count", 1, 3000)
            mouseRelease(tile, 58, 56)

            // Moving further than 10 points gives neither a long press nor a tap.
            mousePress(tile, 50, 50)
            mouseMove(tile, 62, 50)
            verify(area.wandered)
            mouseRelease(tile, 62, 50)
            compare(longSpy.count, 1)
            compare(clickSpy.count, 0)
        }

        function test_heroShape() {
            const hero = createTemporaryObject(heroComponent, window)
            fuzzyCompare(hero.height, 350 / 1.71, 0.01)
            compare(findChild(hero, "heroCaption").shownText, "LATEST · MAYA")
            hero.starCount = 2
            compare(findChild(hero, "heroCaption").shownText, "MOST STARRED · MAYA")
            compare(findChild(hero, "heroImage").downsample, 1400)
        }

        function test_pendingRing_data() {
            return [
                { tag: "above one", progress: 1.4, shown: 1 },
                { tag: "below zero", progress: -0.2, shown: 0 },
                { tag: "zero", progress: 0, shown: 0 },
                { tag: "between", progress: 0.25, shown: 0.25 }
            ]
        }
        function test_pendingRing(data) {
            const tile = createTemporaryObject(pendingComponent, window, { progress: data.progress })
            compare(findChild(tile, "uploadRing").visible, true)
            compare(findChild(tile, "failedText").visible, false)
            compare(findChild(tile, "uploadRing").progress, data.shown)
            compare(findChild(tile, "cancelButton").visible, true)
        }

        function test_pendingFailedStillCancels() {
            const tile = createTemporaryObject(pendingComponent, window, { progress: 0.6, isFailed: true })
            compare(findChild(tile, "uploadRing").visible, false)
            compare(findChild(tile, "failedText").visible, true)
            compare(findChild(tile, "failedText").shownText, "FAILED")
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'cancel' }", tile)
            spy.target = tile
            const button = findChild(tile, "cancelButton")
            compare(button.accessibleName, "Cancel upload")
            compare(button.width, 28)
            mouseClick(button)
            compare(spy.count, 1)
        }

        function test_emptyActionNeedsLabelAndAction_data() {
            return [
                { tag: "both", label: "Show all photos", withAction: true, shows: true },
                { tag: "label only", label: "Show all photos", withAction: false, shows: false },
                { tag: "action only", label: "", withAction: true, shows: false }
            ]
        }
        function test_emptyActionNeedsLabelAndAction(data) {
            let ran = 0
            const props = { title: "Nothing starred yet", body: "Nothing here yet. Clear the filter to see the whole roll.",
                            actionLabel: data.label }
            if (data.withAction)
                props.action = function() { ++ran }
            const empty = createTemporaryObject(emptyComponent, window, props)
            compare(findChild(empty, "emptyAction").visible, data.shows)
            compare(findChild(empty, "actionGap").visible, data.shows)
            compare(findChild(empty, "emptyTitle").text, "Nothing starred yet")
            if (data.shows) {
                const button = findChild(empty, "emptyAction")
                compare(button.text, "Show all photos")
                mouseClick(button)
                compare(ran, 1)
            }
        }

        function test_emptyTitleIsVerbatim() {
            const empty = createTemporaryObject(emptyComponent, window, { title: "No photos from <i>Ben</i>", body: "x" })
            compare(findChild(empty, "emptyTitle").textFormat, Text.PlainText)
            compare(findChild(empty, "emptyTitle").text, "No photos from <i>Ben</i>")
        }

        function test_sectionHeaderInsets() {
            const section = createTemporaryObject(sectionComponent, window, { label: "YESTERDAY" })
            const label = findChild(section, "sectionLabel")
            compare(label.text, "YESTERDAY")
            compare(label.y, 18)
            compare(section.implicitHeight, 18 + label.implicitHeight + 6)
        }
    }
}
