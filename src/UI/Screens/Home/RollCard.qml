import QtQuick
import Qt5Compat.GraphicalEffects
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Home

// One roll dressed as a strip of film: cover, perforations, corner marks, the
// last activity, the name, the counts and recent faces. The whole card is one button.
ButtonBase {
    id: root

    property string rollName
    property string coverPhotoUrl
    property int memberCount: 0
    property int photoCount: 0
    property real lastActivityAt: 0
    property var recentMemberPhotos: []

    readonly property bool hasCover: coverPhotoUrl.length > 0
    // The list's delivery count: a new state retakes the time; no timer does.
    property int listRevision: 0
    readonly property string activityText: listRevision, HomeTexts.lastActivity(lastActivityAt)
    readonly property bool hasAvatars: recentMemberPhotos !== undefined && recentMemberPhotos !== null
                                       && recentMemberPhotos.length > 0

    accessibleName: rollName
    hitKind: HitShape.Rectangle
    implicitWidth: 342
    implicitHeight: 214

    PlainPressStyle {
        objectName: "pressStyle"
        anchors.fill: parent
        pressed: root.down

        ContinuousShape {
            id: mask
            anchors.fill: parent
            radius: 18
            fillColor: Theme.surface
            visible: false
        }
        DropShadow {
            anchors.fill: mask
            source: mask
            transparentBorder: true
            horizontalOffset: 0
            verticalOffset: 10
            radius: 18
            samples: 37
            color: Theme.withOpacity("black", 0.6)
        }

        Item {
            id: face
            anchors.fill: parent
            layer.enabled: true
            layer.effect: OpacityMask { maskSource: mask }

            Rectangle {
                anchors.fill: parent
                color: Theme.surface
            }
            RemoteImage {
                objectName: "cover"
                anchors.fill: parent
                visible: root.hasCover
                url: root.hasCover ? Avatars.address(root.coverPhotoUrl) : ""
                contentMode: ContentMode.Fill
                downsample: 1200
            }
            Item {
                objectName: "coverPlaceholder"
                anchors.fill: parent
                visible: !root.hasCover
                RadialGradient {
                    anchors.fill: parent
                    horizontalOffset: -width / 2
                    verticalOffset: -height / 2
                    horizontalRadius: 320
                    verticalRadius: 320
                    gradient: Gradient {
                        GradientStop { position: 0; color: Theme.raised }
                        GradientStop { position: 1; color: Theme.surface }
                    }
                }
                SystemSymbol {
                    anchors.centerIn: parent
                    name: "photo.on.rectangle"
                    size: 34
                    color: Theme.withOpacity(Theme.gold, 0.35)
                }
            }
            Sprockets {
                anchors.fill: parent
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.withOpacity(Theme.ink, 0.05) }
                    GradientStop { position: 0.45; color: Theme.withOpacity(Theme.ink, 0.2) }
                    GradientStop { position: 1; color: Theme.withOpacity(Theme.ink, 0.92) }
                }
            }
            CornerMarks {
                anchors.fill: parent
            }

            Row {
                objectName: "activityBadge"
                x: 24
                y: 16
                spacing: 8
                visible: root.lastActivityAt >= 1
                Item {
                    width: 7
                    height: 7
                    anchors.verticalCenter: parent.verticalCenter
                    RectangularGlow {
                        anchors.fill: parent
                        glowRadius: 3
                        spread: 0.2
                        cornerRadius: 3.5 + glowRadius
                        color: Theme.gold
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 3.5
                        color: Theme.gold
                        antialiasing: true
                    }
                }
                Readout {
                    objectName: "activityText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: implicitWidth
                    text: root.activityText
                    color: Theme.ivory
                }
            }

            Item {
                objectName: "infoRow"
                x: 24
                width: root.width - 48
                height: Math.max(nameColumn.height, root.hasAvatars ? avatars.height : 0)
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 18

                Column {
                    id: nameColumn
                    width: parent.width - (root.hasAvatars ? avatars.width + 12 : 0)
                    anchors.bottom: parent.bottom
                    spacing: 6
                    QuorText {
                        objectName: "rollName"
                        width: parent.width
                        text: root.rollName
                        style: Fonts.style("CormorantGaramond-SemiBold", 30, 32, -0.2)
                        color: Theme.ivory
                        maximumLineCount: 1
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                    }
                    Readout {
                        objectName: "counts"
                        width: parent.width
                        text: HomeTexts.rollCounts(root.photoCount, root.memberCount)
                        color: Theme.ivoryMuted
                    }
                }
                AvatarStack {
                    id: avatars
                    objectName: "avatars"
                    visible: root.hasAvatars
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    photoUrls: root.hasAvatars ? root.recentMemberPhotos : []
                    size: 28
                    maxVisible: 4
                    overlap: 8
                    borderColor: Theme.ink
                }
            }
        }
    }
}
