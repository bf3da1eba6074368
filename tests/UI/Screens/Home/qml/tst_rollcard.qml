import QtQuick
import QtTest
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Home

Item {
    id: root
    width: 390
    height: 844

    RollCard {
        id: card
        x: 24
        width: 342
        height: 214
    }
    SignalSpy { id: clicks; target: card; signalName: "clicked" }

    TestCase {
        name: "RollCard"
        when: windowShown

        function init() {
            card.rollName = "Goa"
            card.coverPhotoUrl = ""
            card.memberCount = 0
            card.photoCount = 0
            card.lastActivityAt = 0
            card.recentMemberPhotos = []
            clicks.clear()
        }

        function test_cover_data() {
            return [
                { tag: "none", url: "", placeholder: true },
                { tag: "not an address", url: "::not a url::", placeholder: false },
                { tag: "unreachable", url: "https://127.0.0.1:1/cover.jpg", placeholder: false },
            ]
        }
        // Only a missing cover draws the placeholder; a broken one leaves the card's ground.
        function test_cover(data) {
            card.coverPhotoUrl = data.url
            compare(findChild(card, "coverPlaceholder").visible, data.placeholder)
            compare(findChild(card, "cover").visible, !data.placeholder)
        }

        function test_counts_data() {
            return [
                { tag: "zero", photos: 0, members: 0, text: "0 PHOTOS · 0 FRIENDS" },
                { tag: "one", photos: 1, members: 1, text: "1 PHOTO · 1 FRIEND" },
                { tag: "many", photos: 12, members: 3, text: "12 PHOTOS · 3 FRIENDS" },
            ]
        }
        function test_counts(data) {
            card.photoCount = data.photos
            card.memberCount = data.members
            compare(findChild(card, "counts").shownText, data.text)
        }

        function test_badge() {
            compare(findChild(card, "activityBadge").visible, false)
            card.lastActivityAt = -3
            compare(findChild(card, "activityBadge").visible, false)
            card.lastActivityAt = Date.now() - 3 * 3600 * 1000 - 1000
            compare(findChild(card, "activityBadge").visible, true)
            compare(findChild(card, "activityText").shownText, "3H AGO")
            card.lastActivityAt = Date.now() + 3600 * 1000
            compare(findChild(card, "activityText").shownText, "JUST NOW")
        }

        // With no faces the name column takes the whole row.
        function test_avatarsAndLongName() {
            const name = findChild(card, "rollName")
            compare(findChild(card, "avatars").visible, false)
            compare(name.width, card.width - 48)
            card.recentMemberPhotos = ["https://127.0.0.1:1/1.jpg", "https://127.0.0.1:1/2.jpg"]
            const avatars = findChild(card, "avatars")
            compare(avatars.visible, true)
            compare(name.width, card.width - 48 - 12 - avatars.width)
            card.rollName = "A very long roll name that cannot possibly fit on a single card line"
            compare(name.lineCount, 1)
            verify(name.truncated)
        }

        function test_tapAnywhere() {
            card.lastActivityAt = Date.now()
            card.recentMemberPhotos = ["https://127.0.0.1:1/1.jpg"]
            mouseClick(card, 40, 20)
            mouseClick(card, card.width - 30, card.height - 30)
            mouseClick(card, card.width / 2, card.height / 2)
            compare(clicks.count, 3)
            mouseClick(root, 5, 5)
            compare(clicks.count, 3)
        }
    }
}
