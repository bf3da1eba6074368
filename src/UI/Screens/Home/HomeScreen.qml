import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Shell
import Brelic.Screens.Home

// The signed-in person's rolls. On the camera tab (cameraFirst) a card opens
// the camera for that roll, and the roll opens once something was shared to it.
Item {
    id: root

    required property Overlays overlays
    property bool cameraFirst: false
    // The roll whose camera is up; empty while none is.
    property string cameraGroupId: ""

    signal openGroup(string groupId)
    signal createGroup()
    signal joinGroup()
    signal openProfile()

    function tapRoll(rollId) {
        if (root.cameraFirst)
            root.cameraGroupId = rollId
        else
            root.openGroup(rollId)
    }

    function finishCamera(shared) {
        const rollId = root.cameraGroupId
        root.cameraGroupId = ""
        if (shared && rollId.length > 0)
            root.openGroup(rollId)
    }

    HomeViewModel { id: viewModel }

    HomeView {
        id: view
        objectName: "homeView"
        anchors.fill: parent
        userName: viewModel.state.userName
        userPhotoUrl: viewModel.state.userPhotoUrl
        rollCount: viewModel.state.rollCount
        isLoading: viewModel.state.isLoading
        failedCount: viewModel.state.failedCount
        pendingCount: viewModel.state.pendingCount
        rolls: viewModel.rolls
        onRollTapped: (rollId) => root.tapRoll(rollId)
        onCreateGroup: root.createGroup()
        onJoinGroup: root.joinGroup()
        onOpenProfile: root.openProfile()
        onRetry: viewModel.retryFailedUploads()
    }

    FullScreenCover {
        objectName: "cameraCover"
        shown: root.cameraGroupId.length > 0
        source: Qt.resolvedUrl("CameraCover.qml")
        sourceProperties: ({ home: root })
    }
}
