import QtQuick
import Brelic.Theme
import Brelic.ImageFixtures
import Brelic.Screens.Home

// Faces: one, four, and six of which four show; a cover that is not an address.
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
            rollName: "Porto"
            coverPhotoUrl: ImageFixtures.url("portrait")
            photoCount: 2
            memberCount: 1
            lastActivityAt: Date.now() - 30000
            recentMemberPhotos: [ImageFixtures.url("face2")]
        }
        RollCard {
            width: parent.width
            height: 214
            rollName: "Goa"
            coverPhotoUrl: ImageFixtures.url("landscape")
            photoCount: 48
            memberCount: 4
            lastActivityAt: Date.now() - 3 * 3600000 - 1000
            recentMemberPhotos: [ImageFixtures.url("face1"), ImageFixtures.url("face2"), ImageFixtures.url("face3"), "x"]
        }
        RollCard {
            width: parent.width
            height: 214
            rollName: "Not an address"
            coverPhotoUrl: "::not a url::"
            photoCount: 7
            memberCount: 6
            lastActivityAt: Date.now() - 30 * 3600000
            recentMemberPhotos: [ImageFixtures.url("face1"), ImageFixtures.url("face2"), ImageFixtures.url("face3"),
                                 ImageFixtures.url("face1"), ImageFixtures.url("face2"), ImageFixtures.url("face3")]
        }
    }
}
