import QtQuick
import QtTest
import Brelic.Screens.Roll

Item {
    id: window
    width: 390
    height: 844

    Component {
        id: headerComponent
        GroupHeader {
            width: 350
            members: [
                { uid: "u1", name: "Maya Lind", photoUrl: "" },
                { uid: "u2", name: "Ben", photoUrl: "" }
            ]
        }
    }

    SignalSpy { id: allSpy; signalName: "filterAll" }
    SignalSpy { id: favSpy; signalName: "filterFavorites" }
    SignalSpy { id: uploaderSpy; signalName: "filterUploader" }

    TestCase {
        name: "GroupHeader"
        when: windowShown

        function make(props) {
            const header = createTemporaryObject(headerComponent, window, props)
            allSpy.clear(); favSpy.clear(); uploaderSpy.clear()
            allSpy.target = header; favSpy.target = header; uploaderSpy.target = header
            return header
        }

        function test_withoutRollTitleIsEmptyAndCountsMissing() {
            const header = make({ hasGroup: false, groupName: "Stale", photoCount: 1, memberCount: 1 })
            compare(findChild(header, "groupName").text, "")
            compare(findChild(header, "countsLine").visible, false)
            verify(findChild(header, "backButton").visible)
            verify(findChild(header, "settingsButton").visible)
            verify(findChild(header, "membersButton").visible)
            verify(findChild(header, "allChip").visible)
        }

        function test_rollNameAndCounts() {
            const header = make({ hasGroup: true, groupName: "Lisbon <b>2024</b>", photoCount: 12, memberCount: 3 })
            const name = findChild(header, "groupName")
            compare(name.text, "Lisbon <b>2024</b>")
            compare(name.textFormat, Text.PlainText)
            compare(findChild(header, "countsLine").shownText, "12 EXPOSURES · 3 FRIENDS")
        }

        function test_longNameStopsAfterTwoLines() {
            const header = make({ hasGroup: true, groupName: "A roll whose name goes on and on and on well past any width a phone offers" })
            const name = findChild(header, "groupName")
            compare(name.lineCount, 2)
            verify(name.truncated)
        }

        function test_slideshowOnlyWithPhotos() {
            const header = make({ hasPhotos: false })
            const slideshow = findChild(header, "slideshowButton")
            const settings = findChild(header, "settingsButton")
            compare(slideshow.visible, false)
            const settingsRight = settings.mapToItem(header, settings.width, 0).x
            compare(settingsRight, header.width + 12)
            header.hasPhotos = true
            compare(slideshow.visible, true)
            tryVerify(function() { return slideshow.mapToItem(header, 0, 0).x + 48 === settings.mapToItem(header, 0, 0).x })
            compare(settings.mapToItem(header, settings.width, 0).x, header.width + 12)
        }

        function test_topRowReachesBeyondTheEdges() {
            const header = make({})
            const back = findChild(header, "backButton")
            compare(back.mapToItem(header, 0, 0).x, -12)
            compare(back.mapToItem(header, 0, 0).y, 4)
        }

        function test_chips_data() {
            return [
                { tag: "all", kind: 0, all: true, starred: false, uploader: false },
                { tag: "starred", kind: 1, all: false, starred: true, uploader: false },
                { tag: "uploader", kind: 2, all: false, starred: false, uploader: true }
            ]
        }
        function test_chips(data) {
            const header = make({ filterKind: data.kind, filterUid: "u2", filterName: "Ben Okafor", myUid: "u1" })
            compare(findChild(header, "allChip").selected, data.all)
            compare(findChild(header, "starredChip").selected, data.starred)
            compare(findChild(header, "uploaderChip").visible, data.uploader)
            mouseClick(findChild(header, "allChip"))
            mouseClick(findChild(header, "starredChip"))
            compare(allSpy.count, 1)
            compare(favSpy.count, 1)
            if (data.uploader) {
                compare(findChild(header, "uploaderChip").selected, true)
                compare(findChild(header, "uploaderChip").text, "Ben")
                mouseClick(findChild(header, "uploaderChip"))
                compare(allSpy.count, 2)
            }
        }

        function test_uploaderChipText_data() {
            return [
                { tag: "own filter", myUid: "u1", uid: "u1", name: "Maya Lind", text: "You" },
                { tag: "someone else", myUid: "u1", uid: "u2", name: "  Ben  Okafor", text: "Ben" },
                { tag: "only spaces", myUid: "u1", uid: "u2", name: "   ", text: "   " },
                { tag: "nobody signed in", myUid: "", uid: "", name: "Cleo Park", text: "Cleo" }
            ]
        }
        function test_uploaderChipText(data) {
            const header = make({ filterKind: 2, filterUid: data.uid, filterName: data.name, myUid: data.myUid })
            compare(findChild(header, "uploaderChip").text, data.text)
        }

        function test_counts_data() {
            return [
                { tag: "one of each", photos: 1, members: 1, text: "1 EXPOSURE · 1 FRIEND" },
                { tag: "none and two", photos: 0, members: 2, text: "0 EXPOSURES · 2 FRIENDS" }
            ]
        }
        function test_counts(data) {
            const header = make({ hasGroup: true, groupName: "Roll", photoCount: data.photos, memberCount: data.members })
            compare(findChild(header, "countsLine").shownText, data.text)
        }

        function test_avatarTapFiltersOrClears() {
            const header = make({ filterKind: 2, filterUid: "u2", filterName: "Ben" })
            const maya = findChild(header, "memberAvatar_u1")
            const ben = findChild(header, "memberAvatar_u2")
            compare(findChild(ben, "avatar").borderColor !== undefined, true)
            compare(findChild(maya, "avatar").borderColor, undefined)

            mouseClick(ben)
            compare(allSpy.count, 1)
            compare(uploaderSpy.count, 0)
            mouseClick(maya)
            compare(uploaderSpy.count, 1)
            compare(uploaderSpy.signalArguments[0][0], "u1")
            compare(uploaderSpy.signalArguments[0][1], "Maya Lind")
        }

        function test_uploaderNotAmongMembersRingsNobody() {
            const header = make({ filterKind: 2, filterUid: "gone", filterName: "Old Friend" })
            compare(findChild(findChild(header, "memberAvatar_u1"), "avatar").borderColor, undefined)
            compare(findChild(findChild(header, "memberAvatar_u2"), "avatar").borderColor, undefined)
            compare(findChild(header, "uploaderChip").visible, true)
            mouseClick(findChild(header, "memberAvatar_u2"))
            compare(uploaderSpy.count, 1)
            compare(uploaderSpy.signalArguments[0][0], "u2")
        }

        function test_buttonsReport() {
            const header = make({ hasPhotos: true })
            const spies = ["back", "openMembers", "openSettings", "openSlideshow"].map(function(name) {
                return createTemporaryQmlObject("import QtTest; SignalSpy { signalName: '" + name + "' }", header)
            })
            spies.forEach(function(spy) { spy.target = header })
            mouseClick(findChild(header, "backButton"))
            mouseClick(findChild(header, "membersButton"))
            mouseClick(findChild(header, "settingsButton"))
            mouseClick(findChild(header, "slideshowButton"))
            spies.forEach(function(spy) { compare(spy.count, 1, spy.signalName) })
            compare(findChild(header, "membersButton").accessibleName, "Members")
            compare(findChild(header, "slideshowButton").accessibleName, "Play slideshow")
            compare(findChild(header, "settingsButton").accessibleName, "Group settings")
            compare(findChild(header, "backButton").accessibleName, "Back")
        }
    }
}
