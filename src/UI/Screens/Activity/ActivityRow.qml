import QtQuick
import Qt5Compat.GraphicalEffects
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Activity

// One feed entry: who, what happened where, how long ago, and a thumbnail when
// the entry carries one. The whole padded row is one button.
ButtonBase {
    id: root

    property string sentence
    property string actorId
    property string actorName
    property string actorPhotoUrl
    property real createdAt: 0
    property string previewPhotoUrl

    // Not trimmed: any character at all makes a thumbnail.
    readonly property bool hasPreview: previewPhotoUrl.length > 0
    // The feed's delivery count: a new feed retakes the time; no timer does.
    property int feedRevision: 0
    readonly property string timeText: feedRevision, ActivityTexts.relativeTime(createdAt)

    accessibleName: sentence
    hitKind: HitShape.Rectangle
    implicitWidth: 390
    implicitHeight: Math.max(40, texts.height, hasPreview ? 46 : 0) + 24

    PlainPressStyle {
        objectName: "pressStyle"
        anchors.fill: parent
        pressed: root.down

        UserAvatar {
            id: avatar
            objectName: "avatar"
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            name: root.actorName
            photoUrl: root.actorPhotoUrl
            size: 40
            seed: root.actorId
        }
        Column {
            id: texts
            x: avatar.x + avatar.width + 14
            width: root.width - x - 20 - (root.hasPreview ? 12 + 46 : 0)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            QuorText {
                objectName: "sentence"
                width: parent.width
                text: root.sentence
                style: Fonts.style("Manrope-Regular", 16, 24, 0)
                color: Theme.ivory
                wrapMode: Text.Wrap
            }
            Readout {
                objectName: "time"
                width: parent.width
                text: root.timeText
                color: Theme.muted
            }
        }
        Item {
            objectName: "thumbnail"
            visible: root.hasPreview
            width: 46
            height: 46
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter

            ContinuousShape {
                id: thumbMask
                anchors.fill: parent
                radius: 8
                fillColor: Theme.raised
                visible: false
            }
            Item {
                anchors.fill: parent
                layer.enabled: true
                layer.effect: OpacityMask { maskSource: thumbMask }
                RemoteImage {
                    objectName: "thumbnailImage"
                    anchors.fill: parent
                    url: root.hasPreview ? Avatars.address(root.previewPhotoUrl) : ""
                    contentMode: ContentMode.Fill
                    downsample: 200
                }
            }
            ContinuousShape {
                objectName: "thumbnailEdge"
                anchors.fill: parent
                radius: 8
                strokeColor: Theme.withOpacity(Theme.gold, 0.4)
                strokeWidth: 1
            }
        }
    }
}
