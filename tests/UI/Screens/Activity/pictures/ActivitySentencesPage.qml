import QtQuick
import Brelic.ImageFixtures
import Brelic.Screens.Activity

// Every kind of sentence, with and without thumbnails and times.
ActivityView {
    property int settleMs: 1600
    events: ActivityListModel {
        Component.onCompleted: {
            const now = Date.now()
            const url = ImageFixtures.url
            show([
                { eventId: "1", groupId: "g", groupName: "Goa", type: "PHOTOS_ADDED", actorId: "u1", actorName: "Maya Rao",
                  actorPhotoUrl: url("face1"), photoCount: 3, previewPhotoUrl: url("landscape"), createdAt: now - 20000 },
                { eventId: "2", groupId: "g", groupName: "Goa", type: "PHOTOS_ADDED", actorId: "u2", actorName: "Sam Lee",
                  photoCount: 1, previewPhotoUrl: url("portrait"), createdAt: now - 5 * 60000 - 1000 },
                { eventId: "3", groupId: "g", groupName: "Goa", type: "MEMBER_JOINED", actorId: "u3", actorName: "Ines",
                  actorPhotoUrl: url("face2"), createdAt: now - 3 * 3600000 - 1000 },
                { eventId: "4", groupId: "p", groupName: "Porto weekend", type: "MEMBER_LEFT", actorId: "u2",
                  actorName: "Sam Lee", createdAt: now - 26 * 3600000 },
                { eventId: "5", groupId: "p", groupName: "Porto weekend", type: "REACTION", actorId: "u3",
                  actorName: "Ines", actorPhotoUrl: url("face2"), reactionKey: "fire", previewPhotoUrl: url("landscape"),
                  createdAt: now - 3 * 86400000 },
                { eventId: "6", groupId: "p", groupName: "Porto weekend", type: "REACTION", actorId: "u4",
                  actorName: "Someone", createdAt: now - 40 * 86400000 },
                { eventId: "7", groupId: "l", groupName: "Lisbon", type: "GROUP_CREATED", actorId: "u1",
                  actorName: "Maya Rao", actorPhotoUrl: url("face1"), createdAt: now + 3600000 },
                { eventId: "8", groupId: "l", groupName: "Lisbon", type: "SOMETHING_NEW", actorId: "u5",
                  actorName: "Theo", previewPhotoUrl: "::not a url::", createdAt: 0 },
            ])
        }
    }
}
