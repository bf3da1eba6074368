import QtQuick
import Qt.labs.qmlmodels
import Brelic.Theme
import Brelic.Components
import Brelic.Shell
import Brelic.Screens.Camera
import Brelic.Screens.Roll

// One roll: its timeline of day sections under the header, selection with
// bulk save and delete, the picker, the camera and the members at the bottom,
// and the viewer over everything.
Item {
    id: root

    required property Overlays overlays
    required property string groupId

    signal back()
    signal openSettings(string groupId)
    signal openMembers(string groupId)

    // The viewer is another module's; the roll presents it by address.
    readonly property url viewerUrl: "qrc:/Brelic/Screens/Viewer/CarouselScreen.qml"

    property bool cameraOpen: false
    // The viewer's request while it is up: {photoId, filterRaw, slideshow}.
    property var viewerRequest: null
    property bool revokedShown: false

    readonly property bool selecting: viewModel.state.selecting
    readonly property bool accessRevoked: viewModel.state.accessRevoked
    readonly property bool hasError: viewModel.state.hasError

    // The selection bar keeps its last numbers while it fades out.
    property int barCount: 0
    property int barDeletable: 0
    // The members as last seen: a new list only when someone changed, so the
    // header's faces are not rebuilt with every upload's progress.
    property var memberList: []

    onAccessRevokedChanged: if (accessRevoked) showRevoked()
    onHasErrorChanged: if (hasError) showError()

    GroupViewModel {
        id: viewModel
        objectName: "viewModel"
        groupId: root.groupId
        onStateChanged: {
            const members = viewModel.state.memberList
            if (JSON.stringify(members) !== JSON.stringify(root.memberList))
                root.memberList = members
            if (viewModel.state.selecting) {
                root.barCount = viewModel.state.selectedCount
                root.barDeletable = viewModel.state.deletableCount
            }
        }
        onSaved: (count) => root.overlays.snack(RollTexts.savedSnack(count))
        onDeleted: (count) => root.overlays.snack(RollTexts.deletedSnack(count))
    }

    function presentViewer(photoId, slideshow) {
        root.viewerRequest = { photoId: photoId, filterRaw: viewModel.state.filterCode, slideshow: slideshow }
    }
    function closeViewer() { root.viewerRequest = null }

    // A tap opens the photo, or toggles it while photos are selected.
    function open(photoId) {
        if (root.selecting)
            viewModel.toggleSelection(photoId)
        else
            root.presentViewer(photoId, false)
    }
    // The press area has played its impact.
    function longPress(photoId) { viewModel.toggleSelection(photoId) }

    function confirmBulkDelete() {
        const count = viewModel.state.deletableCount
        const skipped = viewModel.state.selectedCount - count
        root.overlays.confirmDialog(RollTexts.deleteTitle(count), RollTexts.deleteMessage(skipped), "Delete", "Cancel",
                                    function() { viewModel.deleteSelection() }, root)
    }

    function showRevoked() {
        if (root.revokedShown)
            return
        root.revokedShown = true
        const overlays = root.overlays
        const screen = root
        const leave = function() {
            overlays.closeDialog()
            screen.back()
        }
        overlays.showDialog({
            owner: root,
            title: "You're no longer in this roll",
            message: "An admin removed you, so its photos aren't available any more.",
            confirm: { label: "OK", filled: false, perform: leave },
            onDismissRequest: leave
        })
    }

    function showError() {
        root.overlays.snack(viewModel.state.errorMessage)
        viewModel.clearError()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.ink
    }

    Item {
        id: selectionSlot
        objectName: "selectionSlot"
        width: parent.width
        height: root.selecting ? selectionBar.implicitHeight : 0
        clip: true
        z: 1
        Behavior on height { EaseOut {} }

        SelectionTopBar {
            id: selectionBar
            objectName: "selectionBar"
            anchors.bottom: parent.bottom
            width: parent.width
            opacity: root.selecting ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { EaseOut {} }
            count: root.barCount
            deletableCount: root.barDeletable
            onClear: viewModel.clearSelection()
            onSelectAll: viewModel.selectAll()
            onSave: viewModel.saveSelectionToDevice()
            onDeleteRequested: root.confirmBulkDelete()
        }
    }

    ListView {
        id: list
        objectName: "rollList"
        // At rest the list starts under the selection bar. While the bar
        // slides, the list keeps its size and moves with it instead: a list
        // resized every frame lays out all its rows every frame.
        readonly property real restTop: root.selecting && selectionSlot.height >= selectionBar.implicitHeight - 0.5
                                        ? selectionBar.implicitHeight : 0
        y: restTop
        height: parent.height - restTop
        transform: Translate { y: list.restTop > 0 ? 0 : selectionSlot.height }
        width: parent.width
        clip: true
        spacing: 6
        // Keeps the last row clear of the bottom bar: 170 under it, the
        // list's spacing included.
        footer: Item { width: 1; height: 170 - 6 }
        boundsBehavior: Flickable.StopAtBounds
        // Rows a screen ahead are made between frames (incubated), not in the
        // frame that scrolls them in.
        cacheBuffer: Math.max(320, height)
        model: viewModel.rows

        add: Transition {
            EaseOut { property: "opacity"; from: 0; to: 1 }
        }
        remove: Transition {
            EaseOut { property: "opacity"; to: 0 }
        }
        displaced: Transition {
            EaseOut { properties: "x,y" }
            // A row displaced mid-entrance still ends fully shown.
            NumberAnimation { property: "opacity"; to: 1; duration: 200 }
        }

        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: "header"
                HeaderRow {
                    group: viewModel
                    members: root.memberList
                    onBack: root.back()
                    onOpenMembers: root.openMembers(root.groupId)
                    onOpenSettings: root.openSettings(root.groupId)
                    onOpenSlideshow: root.presentViewer("", true)
                }
            }
            DelegateChoice { roleValue: "bulk"; BulkRow {} }
            DelegateChoice { roleValue: "failed"; FailedRow { group: viewModel } }
            DelegateChoice { roleValue: "emptyFiltered"; EmptyFilteredRow { group: viewModel } }
            DelegateChoice { roleValue: "empty"; EmptyRow {} }
            DelegateChoice {
                roleValue: "uploadingHeader"
                SectionRow { heading: "Uploading"; headingName: "uploadingHeader" }
            }
            DelegateChoice { roleValue: "pending"; PendingRow { group: viewModel } }
            DelegateChoice { roleValue: "section"; SectionRow {} }
            DelegateChoice {
                roleValue: "hero"
                HeroRow {
                    onOpen: (photoId) => root.open(photoId)
                    onLongPress: (photoId) => root.longPress(photoId)
                }
            }
            DelegateChoice {
                roleValue: "tiles"
                TilesRow {
                    selecting: root.selecting
                    onOpen: (photoId) => root.open(photoId)
                    onLongPress: (photoId) => root.longPress(photoId)
                }
            }
            DelegateChoice { roleValue: "loadingMore"; LoadingRow { onLoadOlder: viewModel.loadOlder() } }
        }
    }

    RollBottomBar {
        objectName: "bottomBar"
        anchors.bottom: parent.bottom
        width: parent.width
        opacity: root.selecting ? 0 : 1
        visible: opacity > 0
        Behavior on opacity { EaseOut {} }
        onPickPhotos: picker.open()
        onTakePhoto: root.cameraOpen = true
        onOpenMembers: root.openMembers(root.groupId)
    }

    PhotoPicker {
        id: picker
        objectName: "photoPicker"
        multiple: true
        onPicked: (urls) => { if (urls.length > 0) viewModel.uploadPicks(urls) }
    }

    FullScreenCover {
        objectName: "cameraCover"
        shown: root.cameraOpen
        sourceComponent: Component {
            CameraFlow {
                groupId: root.groupId
                onFinish: root.cameraOpen = false
            }
        }
    }

    FullScreenCover {
        objectName: "viewerCover"
        shown: root.viewerRequest !== null
        sourceComponent: Component {
            FocusScope {
                id: viewerLoader
                objectName: "viewerLoader"
                property Item item: null
                property bool madeAhead: false
                Loader {
                    id: fresh
                    anchors.fill: parent
                    focus: true
                }
                Component.onCompleted: {
                    const request = root.viewerRequest
                    const spare = viewerAhead.take()
                    if (spare) {
                        // Its roll last: the viewer starts when it has it.
                        spare.initialPhotoId = request.photoId
                        spare.filterRaw = request.filterRaw
                        spare.startsInSlideshow = request.slideshow
                        spare.groupId = root.groupId
                        spare.parent = viewerLoader
                        spare.anchors.fill = viewerLoader
                        spare.focus = true
                        madeAhead = true
                        item = spare
                        return
                    }
                    fresh.setSource(root.viewerUrl, {
                        overlays: root.overlays,
                        groupId: root.groupId,
                        initialPhotoId: request.photoId,
                        filterRaw: request.filterRaw,
                        startsInSlideshow: request.slideshow
                    })
                    item = fresh.item
                }
                Component.onDestruction: if (madeAhead && item) item.destroy()
                // Closing destroys the viewer: not from inside its own signal.
                Connections {
                    target: viewerLoader.item
                    ignoreUnknownSignals: true
                    function onClose() { Qt.callLater(root.closeViewer) }
                }
            }
        }
    }

    // Opening a photo is the roll's most common tap: while the roll is shown
    // and no viewer is up, one viewer is kept made and handed its photo when
    // the tap comes.
    readonly property Item spareViewer: viewerAhead.made
    MadeAhead {
        id: viewerAhead
        source: root.viewerUrl
        properties: ({ overlays: root.overlays })
        active: root.groupId.length > 0 && root.viewerRequest === null && root.visible
    }
}
