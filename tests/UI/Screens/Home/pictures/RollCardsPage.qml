import QtQuick
import Brelic.Theme
import Brelic.ImageFixtures
import Brelic.Screens.Home

// Cards: no cover with counts 0, an unreadable cover with counts 1, a long name.
Rectangle {
    property int settleMs: 2200
    color: Theme.ink
    Column {
        x: 24
        y: 40
        width: parent.width - 48
        spacing: 24
        RollCard {
            width: parent.width
            height: 214
            rollName: "No cover yet"
            photoCount: 0
            memberCount: 0
            lastActivityAt: 0
        }
        RollCard {
            width: parent.width
            height: 214
            rollName: "Unreadable cover"
            coverPhotoUrl: ImageFixtures.url("missing")
            photoCount: 1
            memberCount: 1
            lastActivityAt: Date.now() - 12 * 60000
        }
        RollCard {
            width: parent.width
            height: 214
            rollName: "A very long roll name that never fits on one line"
            coverPhotoUrl: ImageFixtures.url("landscape")
            photoCount: 12
            memberCount: 3
            lastActivityAt: Date.now() - 5 * 86400000
            recentMemberPhotos: [ImageFixtures.url("face1"), ImageFixtures.url("face2")]
        }
    }
}
