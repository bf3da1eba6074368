import QtQuick
import Brelic.Theme
import Brelic.ImageFixtures
import Brelic.Screens.Roll

// The roll header three ways: loaded with photos; filtered on one uploader
// (ringed face, third chip); not loaded yet (no title, no counts, no slideshow).
Rectangle {
    property int settleMs: 1500
    color: Theme.ink

    readonly property var people: [
        { uid: "u1", name: "Maya Lind", photoUrl: ImageFixtures.url("face1") },
        { uid: "u2", name: "Ben Okafor", photoUrl: ImageFixtures.url("face2") },
        { uid: "u3", name: "Cleo", photoUrl: "" },
        { uid: "u4", name: "Dana Wu", photoUrl: ImageFixtures.url("face3") }
    ]

    Column {
        x: 20
        width: parent.width - 40
        spacing: 18
        GroupHeader {
            width: parent.width
            hasGroup: true
            groupName: "Lisbon, last weekend"
            photoCount: 12
            memberCount: 4
            hasPhotos: true
            members: people
        }
        GroupHeader {
            width: parent.width
            hasGroup: true
            groupName: "A roll whose name runs on well past two lines of the header"
            photoCount: 1
            memberCount: 1
            hasPhotos: true
            members: people
            filterKind: 2
            filterUid: "u2"
            filterName: "Ben Okafor"
        }
        GroupHeader {
            width: parent.width
            hasGroup: false
            hasPhotos: false
            members: []
            filterKind: 1
        }
    }
}
