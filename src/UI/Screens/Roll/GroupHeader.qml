import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Roll

// The head of a roll's timeline: back, slideshow and settings; the roll's name
// and counts; the members' faces, which double as the uploader filter; and the
// filter chips.
Item {
    id: root

    property bool hasGroup: false
    property string groupName
    property real photoCount: 0
    property real memberCount: 0
    property string myUid
    readonly property string countsText: RollTexts.headerCounts(photoCount, memberCount)
    property bool hasPhotos: false
    // Maps of {uid, name, photoUrl}, in the roll's order.
    property var members: []
    // 0 all, 1 starred, 2 one uploader
    property int filterKind: 0
    property string filterUid
    property string filterName
    readonly property string uploaderChipText: RollTexts.uploaderChip(myUid, filterUid, filterName)

    signal back()
    signal openMembers()
    signal openSettings()
    signal openSlideshow()
    signal filterAll()
    signal filterFavorites()
    signal filterUploader(string uid, string name)

    function activeUploader(uid) { return root.filterKind === 2 && root.filterUid === uid }
    function tapMember(uid, name) {
        if (activeUploader(uid))
            root.filterAll()
        else
            root.filterUploader(uid, name)
    }

    implicitWidth: 350
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: root.width

        // The row reaches 12 beyond the header's edges, so the glyphs inside the
        // 48-point targets line up with the content below.
        Item {
            width: parent.width
            height: 4 + 48
            Item {
                id: topRow
                x: -12
                y: 4
                width: parent.width + 24
                height: 48
                IconButton {
                    id: backButton
                    objectName: "backButton"
                    icon: "chevron.left"
                    tint: Theme.ivory
                    size: 20
                    label: "Back"
                    onClicked: root.back()
                    doubleClickIsOnePress: true
                }
                Row {
                    anchors.right: parent.right
                    IconButton {
                        objectName: "slideshowButton"
                        visible: root.hasPhotos
                        icon: "play.fill"
                        tint: Theme.ivory
                        size: 24
                        label: "Play slideshow"
                        onClicked: root.openSlideshow()
                    }
                    IconButton {
                        objectName: "settingsButton"
                        icon: "gearshape.fill"
                        tint: Theme.ivory
                        size: 24
                        label: "Group settings"
                        onClicked: root.openSettings()
                    }
                }
            }
        }

        RiseIn {
            objectName: "titleRise"
            delay: 0
            distance: 18
            width: parent.width
            height: titleBlock.implicitHeight
            Column {
                id: titleBlock
                width: parent.width
                spacing: 6
                QuorText {
                    objectName: "groupName"
                    width: parent.width
                    text: root.hasGroup ? root.groupName : ""
                    style: Fonts.style("CormorantGaramond-SemiBold", 40, 42, -0.4)
                    color: Theme.ivory
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Readout {
                    objectName: "countsLine"
                    visible: root.hasGroup
                    width: parent.width
                    text: root.countsText
                    color: Theme.gold
                }
            }
        }

        Item { width: 1; height: 16 }

        RiseIn {
            objectName: "memberRise"
            delay: 0.08
            distance: 18
            width: parent.width
            height: 34
            // Widened by the rings' overhang, so the clip leaves their strokes whole.
            Flickable {
                objectName: "memberStrip"
                x: -2
                y: -2
                width: parent.width + 4
                height: 34 + 4
                leftMargin: 2
                rightMargin: 2
                topMargin: 2
                contentWidth: strip.width
                contentHeight: 34
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: strip
                    spacing: 8
                    Repeater {
                        model: root.members
                        delegate: ButtonBase {
                            id: avatarButton
                            required property var modelData
                            readonly property bool ringed: root.activeUploader(modelData.uid)
                            objectName: "memberAvatar_" + modelData.uid
                            width: 34
                            height: 34
                            hitKind: HitShape.Circle
                            accessibleName: modelData.name
                            onClicked: root.tapMember(modelData.uid, modelData.name)
                            PlainPressStyle {
                                anchors.fill: parent
                                pressed: avatarButton.down
                                UserAvatar {
                                    objectName: "avatar"
                                    name: avatarButton.modelData.name
                                    photoUrl: avatarButton.modelData.photoUrl
                                    size: 34
                                    seed: avatarButton.modelData.uid
                                    borderColor: avatarButton.ringed ? Theme.gold : undefined
                                }
                            }
                        }
                    }
                    ButtonBase {
                        id: membersButton
                        objectName: "membersButton"
                        width: 34
                        height: 34
                        hitKind: HitShape.Circle
                        accessibleName: "Members"
                        onClicked: root.openMembers()
                        PlainPressStyle {
                            anchors.fill: parent
                            pressed: membersButton.down
                            ContinuousShape {
                                anchors.fill: parent
                                circle: true
                                strokeColor: Theme.withOpacity(Theme.gold, 0.6)
                                strokeWidth: 1
                            }
                            SystemSymbol {
                                anchors.centerIn: parent
                                name: "person.2.fill"
                                size: 13
                                color: Theme.gold
                            }
                        }
                    }
                }
            }
        }

        Item { width: 1; height: 16 }

        RiseIn {
            objectName: "chipsRise"
            delay: 0.14
            distance: 18
            width: parent.width
            height: 36
            Row {
                spacing: 8
                GoldChip {
                    objectName: "allChip"
                    text: "All"
                    selected: root.filterKind === 0
                    onClicked: root.filterAll()
                }
                GoldChip {
                    objectName: "starredChip"
                    text: "Starred"
                    icon: "star.fill"
                    selected: root.filterKind === 1
                    onClicked: root.filterFavorites()
                }
                GoldChip {
                    objectName: "uploaderChip"
                    visible: root.filterKind === 2
                    text: root.uploaderChipText
                    selected: true
                    onClicked: root.filterAll()
                }
            }
        }

        Item { width: 1; height: 8 }
    }
}
