import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Home

// What the home screen draws for one state: the roll list under the header and
// the upload slot with the floating action bar, or the empty home.
Item {
    id: root

    property string userName
    property string userPhotoUrl
    property int rollCount: 0
    property bool isLoading: true
    property int failedCount: 0
    property int pendingCount: 0
    // Rows with the roles of RollListModel.
    property var rolls: null

    readonly property bool showsList: HomeTexts.showsList(isLoading, rollCount)
    readonly property int topSlot: HomeTexts.topSlot(failedCount, pendingCount)

    signal rollTapped(string rollId)
    signal createGroup()
    signal joinGroup()
    signal openProfile()
    signal retry()

    implicitWidth: 390
    implicitHeight: 844

    Rectangle {
        anchors.fill: parent
        color: Theme.ink
    }

    ListView {
        id: list
        objectName: "rollList"
        anchors.fill: parent
        visible: root.showsList
        model: root.showsList ? root.rolls : null
        spacing: 16
        cacheBuffer: 428
        boundsBehavior: Flickable.StopAtBounds

        header: Item {
            width: ListView.view.width
            // The list's spacing again before the first card.
            height: headerColumn.height + 16
            Column {
                id: headerColumn
                x: 24
                width: parent.width - 48
                spacing: 16
                HomeHeader {
                    objectName: "homeHeader"
                    width: parent.width
                    name: root.userName
                    photoUrl: root.userPhotoUrl
                    rollCount: root.rollCount
                    onOpenProfile: root.openProfile()
                }
                InlineError {
                    objectName: "failedUploads"
                    width: parent.width
                    visible: root.topSlot === HomeTexts.Failed
                    message: HomeTexts.failedUploads(root.failedCount)
                    actionLabel: "Retry"
                    action: function() { root.retry() }
                }
                PendingBanner {
                    objectName: "pendingBanner"
                    width: parent.width
                    visible: root.topSlot === HomeTexts.Pending
                    count: root.pendingCount
                }
            }
        }
        footer: Item { width: 1; height: 200 }

        delegate: Item {
            id: row
            required property int index
            required property string rollId
            required property string name
            required property string coverPhotoUrl
            required property int memberCount
            required property int photoCount
            required property real lastActivityAt
            required property var recentMemberPhotos

            width: ListView.view.width
            height: 214

            Entrance {
                x: 24
                width: parent.width - 48
                height: parent.height
                delay: HomeTexts.entranceDelay(row.index)
                distance: 22
                RollCard {
                    objectName: "rollCard_" + row.rollId
                    width: parent.width
                    height: 214
                    rollName: row.name
                    coverPhotoUrl: row.coverPhotoUrl
                    memberCount: row.memberCount
                    photoCount: row.photoCount
                    lastActivityAt: row.lastActivityAt
                    recentMemberPhotos: row.recentMemberPhotos
                    listRevision: root.rolls && root.rolls.revision !== undefined ? root.rolls.revision : 0
                    onClicked: root.rollTapped(row.rollId)
                }
            }
        }
    }

    HomeActionBar {
        objectName: "actionBar"
        visible: root.showsList
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        onCreateGroup: root.createGroup()
        onJoinGroup: root.joinGroup()
    }

    Loader {
        objectName: "emptyHome"
        anchors.fill: parent
        active: !root.showsList
        sourceComponent: EmptyHome {
            onCreateGroup: root.createGroup()
            onJoinGroup: root.joinGroup()
        }
    }
}
