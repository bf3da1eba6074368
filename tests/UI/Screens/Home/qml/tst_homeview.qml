import QtQuick
import QtTest
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Home

Item {
    id: root
    width: 390
    height: 844

    RollListModel { id: rolls }

    HomeView {
        id: view
        anchors.fill: parent
        rolls: rolls
    }

    SignalSpy { id: tapped; target: view; signalName: "rollTapped" }
    SignalSpy { id: created; target: view; signalName: "createGroup" }
    SignalSpy { id: joined; target: view; signalName: "joinGroup" }
    SignalSpy { id: profile; target: view; signalName: "openProfile" }
    SignalSpy { id: retried; target: view; signalName: "retry" }

    function roll(id, name) {
        return { rollId: id, name: name, photoCount: 1, memberCount: 1, lastActivityAt: 0, recentMemberPhotos: [] }
    }

    TestCase {
        name: "HomeView"
        when: windowShown

        function init() {
            rolls.show([])
            view.userName = "Maya"
            view.userPhotoUrl = ""
            view.rollCount = 0
            view.isLoading = true
            view.failedCount = 0
            view.pendingCount = 0
            for (const spy of [tapped, created, joined, profile, retried])
                spy.clear()
        }

        function readoutText() { return findChild(view, "readout").shownText }
        function weekday() { return Qt.locale().dayName(new Date().getDay(), Locale.LongFormat).toUpperCase() }

        // Loading without rolls: the header alone, ending in 0 ROLLS, and the bar.
        function test_loadingShowsHeaderAndBar() {
            compare(findChild(view, "rollList").visible, true)
            compare(findChild(view, "actionBar").visible, true)
            compare(findChild(view, "emptyHome").active, false)
            verify(readoutText().endsWith(" · 0 ROLLS"), readoutText())
            compare(findChild(view, "failedUploads").visible, false)
            compare(findChild(view, "pendingBanner").visible, false)
        }

        // Done loading with no roll: only the empty home with its two actions.
        function test_emptyHome() {
            view.isLoading = false
            compare(findChild(view, "rollList").visible, false)
            compare(findChild(view, "actionBar").visible, false)
            const empty = findChild(view, "emptyHome")
            compare(empty.active, true)
            compare(findChild(empty.item, "title").text, "Nothing on the roll yet")
            mouseClick(findChild(empty.item, "newRollButton"))
            mouseClick(findChild(empty.item, "inviteCodeButton"))
            compare(created.count, 1)
            compare(joined.count, 1)
        }

        function test_rollCount_data() {
            return [{ tag: "one", n: 1, text: " · 1 ROLL" }, { tag: "two", n: 2, text: " · 2 ROLLS" }]
        }
        function test_rollCount(data) {
            const list = []
            for (let i = 0; i < data.n; ++i)
                list.push(roll("r" + i, "Roll " + i))
            rolls.show(list)
            view.rollCount = data.n
            view.isLoading = false
            compare(readoutText(), weekday() + data.text)
        }

        // Failures win over the waiting count, and Retry reaches the view model.
        function test_topSlot_data() {
            return [
                { tag: "failed wins", failed: 1, pending: 3, box: "1 photo couldn't upload", banner: "" },
                { tag: "two failed", failed: 2, pending: 0, box: "2 photos couldn't upload", banner: "" },
                { tag: "one waiting", failed: 0, pending: 1, box: "", banner: "1 PHOTO WAITING TO UPLOAD" },
                { tag: "none", failed: 0, pending: 0, box: "", banner: "" },
            ]
        }
        function test_topSlot(data) {
            view.failedCount = data.failed
            view.pendingCount = data.pending
            const box = findChild(view, "failedUploads")
            const banner = findChild(view, "pendingBanner")
            compare(box.visible, data.box !== "")
            compare(banner.visible, data.banner !== "")
            if (data.box !== "") {
                compare(findChild(box, "message").text, data.box)
                mouseClick(findChild(box, "actionButton"))
                compare(retried.count, 1)
            }
            if (data.banner !== "")
                compare(findChild(banner, "text").shownText, data.banner)
            // An absent slot leaves no gap: the cards follow the header by one spacing.
            const header = findChild(view, "homeHeader")
            const expected = header.height + 16 + (data.box !== "" ? box.height + 16 : 0)
                           + (data.banner !== "" ? banner.height + 16 : 0)
            tryCompare(findChild(view, "rollList").headerItem, "height", expected)
        }

        // Cards in list order; a tap on a card (badge and avatars included) names its roll.
        function test_cardsAndTaps() {
            const list = [roll("a", "Goa"), roll("b", "Porto")]
            list[1].recentMemberPhotos = ["https://127.0.0.1:1/a.jpg"]
            list[1].lastActivityAt = Date.now()
            rolls.show(list)
            view.rollCount = 2
            view.isLoading = false
            tryVerify(() => findChild(view, "rollCard_b") !== null)
            const card = findChild(view, "rollCard_b")
            tryVerify(() => card.width > 0 && card.height === 214)
            mouseClick(card, card.width - 40, card.height - 30)
            mouseClick(card, 30, 20)
            compare(tapped.count, 2)
            compare(tapped.signalArguments[0][0], "b")
            mouseClick(findChild(view, "rollCard_a"))
            compare(tapped.signalArguments[2][0], "a")
        }

        function test_barAndAvatar() {
            const bar = findChild(view, "actionBar")
            mouseClick(findChild(bar, "newRollButton"))
            mouseClick(findChild(bar, "inviteCodeButton"))
            mouseClick(findChild(view, "avatarButton"))
            compare(created.count, 1)
            compare(joined.count, 1)
            compare(profile.count, 1)
        }

        // No profile: the avatar is drawn from the empty name.
        function test_noProfile() {
            view.userName = ""
            const avatar = findChild(view, "avatar")
            compare(avatar.name, "")
            compare(avatar.showsPhoto, false)
        }
    }
}
