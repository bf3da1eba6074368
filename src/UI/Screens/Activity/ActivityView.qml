import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Activity

// The feed drawn: the top bar, then the rows or, with none, the empty state.
Item {
    id: root
    // Rows with the roles of ActivityListModel.
    property var events: null
    readonly property bool isEmpty: !events || events.count === 0

    signal rowTapped(string groupId)

    implicitWidth: 390
    implicitHeight: 844

    Rectangle {
        anchors.fill: parent
        color: Theme.ink
    }

    QuorTopBar {
        id: topBar
        objectName: "topBar"
        width: parent.width
        title: "Activity"
    }

    EmptyState {
        objectName: "emptyState"
        visible: root.isEmpty
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        icon: "bell.fill"
        title: "Nothing yet"
        body: "New photos, reactions and people joining your rolls show up here."
    }

    ListView {
        id: list
        objectName: "feed"
        visible: !root.isEmpty
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        model: root.events
        boundsBehavior: Flickable.StopAtBounds

        delegate: ActivityRow {
            required property var model
            width: ListView.view.width
            sentence: model.sentence
            actorId: model.actorId
            actorName: model.actorName
            actorPhotoUrl: model.actorPhotoUrl
            createdAt: model.createdAt
            previewPhotoUrl: model.previewPhotoUrl
            feedRevision: root.events ? root.events.revision : 0
            onClicked: root.rowTapped(model.groupId)
        }

        Rectangle {
            objectName: "scrollIndicator"
            visible: list.visibleArea.heightRatio < 1
            anchors.right: parent.right
            anchors.rightMargin: 2
            y: list.visibleArea.yPosition * list.height
            width: 3
            height: list.visibleArea.heightRatio * list.height
            radius: 1.5
            color: Theme.withOpacity(Theme.ivory, 0.3)
        }
    }
}
