import QtQuick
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

    // The viewer is another module's; the roll presents it by address when
    // the app has it built in.
    readonly property url viewerUrl: "qrc:/Brelic/Screens/Viewer/CarouselScreen.qml"
    readonly property bool viewerLinked: ShellLayers.hasResource(viewerUrl)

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

    // Dialog callbacks may outlive the screen: they check this first.
    property var guard: ({ alive: true })
    Component.onDestruction: guard.alive = false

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
        const guard = root.guard
        const vm = viewModel
        root.overlays.confirmDialog(RollTexts.deleteTitle(count), RollTexts.deleteMessage(skipped), "Delete", "Cancel",
                                    function() { if (guard.alive) vm.deleteSelection() })
    }

    function showRevoked() {
        if (root.revokedShown)
            return
        root.revokedShown = true
        const guard = root.guard
        const overlays = root.overlays
        const screen = root
        const leave = function() {
            overlays.closeDialog()
            if (guard.alive)
                screen.back()
        }
        overlays.showDialog({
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
        Behavior on height {
            NumberAnimation { duration: 200; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.easeOutCurve }
        }

        SelectionTopBar {
            id: selectionBar
            objectName: "selectionBar"
            anchors.bottom: parent.bottom
            width: parent.width
            opacity: root.selecting ? 1 : 0
            visible: opacity > 0
            Behavior on opacity {
                NumberAnimation { duration: 200; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.easeOutCurve }
            }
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
        anchors.top: selectionSlot.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        spacing: 6
        // Keeps the last row clear of the bottom bar: 170 under it, the
        // list's spacing included.
        footer: Item { width: 1; height: 170 - 6 }
        boundsBehavior: Flickable.StopAtBounds
        model: viewModel.rows

        add: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.easeOutCurve }
        }
        remove: Transition {
            NumberAnimation { property: "opacity"; to: 0; duration: 200; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.easeOutCurve }
        }
        displaced: Transition {
            NumberAnimation { properties: "x,y"; duration: 200; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.easeOutCurve }
            // A row displaced mid-entrance still ends fully shown.
            NumberAnimation { property: "opacity"; to: 1; duration: 200 }
        }

        delegate: Item {
            id: row
            required property string rowId
            required property string kind
            required property string label
            required property int count
            required property string title
            required property var photo
            required property var photos
            required property var uploads
            required property int bulkAction
            required property int bulkDone
            required property int bulkTotal

            readonly property real cell: (width - 12) / 3
            // The loading row asks for older photos each time it comes into view.
            readonly property bool inView: kind === "loadingMore" && y + height > list.contentY
                                           && y < list.contentY + list.height
            onInViewChanged: if (inView) viewModel.loadOlder()

            objectName: "row_" + rowId
            x: 20
            width: list.width - 40
            height: content.height

            Loader {
                id: content
                width: parent.width
                sourceComponent: {
                    switch (row.kind) {
                    case "header": return headerRow
                    case "bulk": return bulkRow
                    case "failed": return failedRow
                    case "emptyFiltered": return emptyFilteredRow
                    case "empty": return emptyRow
                    case "uploadingHeader": return uploadingRow
                    case "pending": return pendingRow
                    case "section": return sectionRow
                    case "hero": return heroRow
                    case "tiles": return tilesRow
                    case "loadingMore": return loadingRow
                    }
                    return null
                }
            }

            Component {
                id: headerRow
                GroupHeader {
                    objectName: "groupHeader"
                    hasGroup: viewModel.state.hasGroup
                    groupName: viewModel.state.groupName
                    photoCount: viewModel.state.photoCount
                    memberCount: viewModel.state.memberCount
                    myUid: viewModel.state.myUid
                    hasPhotos: viewModel.state.photoTotal > 0
                    members: root.memberList
                    filterKind: viewModel.state.filterKind
                    filterUid: viewModel.state.filterUid
                    filterName: viewModel.state.filterName
                    onBack: root.back()
                    onOpenMembers: root.openMembers(root.groupId)
                    onOpenSettings: root.openSettings(root.groupId)
                    onOpenSlideshow: root.presentViewer("", true)
                    onFilterAll: viewModel.setFilterAll()
                    onFilterFavorites: viewModel.setFilterFavorites()
                    onFilterUploader: (uid, name) => viewModel.setFilterUploader(uid, name)
                }
            }
            Component {
                id: bulkRow
                BulkProgressBar {
                    objectName: "bulkProgress"
                    action: row.bulkAction
                    done: row.bulkDone
                    total: row.bulkTotal
                }
            }
            Component {
                id: failedRow
                InlineError {
                    objectName: "failedBanner"
                    message: RollTexts.failedBanner(row.count)
                    actionLabel: "Retry"
                    action: function() { viewModel.retryFailed() }
                }
            }
            Component {
                id: emptyFilteredRow
                EmptyRoll {
                    objectName: "emptyFiltered"
                    title: row.title
                    body: "Nothing here yet. Clear the filter to see the whole roll."
                    actionLabel: "Show all photos"
                    action: function() { viewModel.setFilterAll() }
                }
            }
            Component {
                id: emptyRow
                EmptyRoll {
                    objectName: "emptyRoll"
                    title: "Nothing developed yet"
                    body: "Take the first one — everyone on the roll sees it straight away."
                }
            }
            Component {
                id: uploadingRow
                SectionHeader {
                    objectName: "uploadingHeader"
                    label: "Uploading"
                }
            }
            Component {
                id: sectionRow
                SectionHeader {
                    objectName: "section"
                    label: row.label
                }
            }
            Component {
                id: heroRow
                HeroTile {
                    objectName: "hero_" + row.photo.id
                    imageUrl: row.photo.imageUrl
                    uploaderName: row.photo.uploaderName
                    photoCaption: row.photo.caption
                    starCount: row.photo.starCount
                    onClicked: root.open(row.photo.id)
                    onLongClicked: root.longPress(row.photo.id)
                }
            }
            Component {
                id: tilesRow
                // Three equal cells; a short row keeps the columns of full ones.
                Row {
                    spacing: 6
                    Repeater {
                        model: 3
                        delegate: Item {
                            id: cellItem
                            required property int index
                            readonly property var tile: index < row.photos.length ? row.photos[index] : null
                            width: row.cell
                            height: row.cell
                            PhotoTile {
                                objectName: cellItem.tile ? "tile_" + cellItem.tile.id : ""
                                anchors.fill: parent
                                visible: cellItem.tile !== null
                                thumbnailUrl: cellItem.tile ? cellItem.tile.thumbnailUrl : ""
                                uploaderName: cellItem.tile ? cellItem.tile.uploaderName : ""
                                photoCaption: cellItem.tile ? cellItem.tile.caption : ""
                                totalReactions: cellItem.tile ? cellItem.tile.totalReactions : 0
                                isSelected: cellItem.tile ? cellItem.tile.selected : false
                                isSelecting: root.selecting
                                isFavorite: cellItem.tile ? cellItem.tile.favorite : false
                                onClicked: if (cellItem.tile) root.open(cellItem.tile.id)
                                onLongClicked: if (cellItem.tile) root.longPress(cellItem.tile.id)
                            }
                        }
                    }
                }
            }
            Component {
                id: pendingRow
                Row {
                    spacing: 6
                    Repeater {
                        model: 3
                        delegate: Item {
                            id: pendingCell
                            required property int index
                            readonly property var upload: index < row.uploads.length ? row.uploads[index] : null
                            width: row.cell
                            height: row.cell
                            PendingTile {
                                objectName: pendingCell.upload ? "pending_" + pendingCell.upload.id : ""
                                anchors.fill: parent
                                visible: pendingCell.upload !== null
                                progress: pendingCell.upload ? pendingCell.upload.progress : 0
                                isFailed: pendingCell.upload ? pendingCell.upload.failed : false
                                localUri: pendingCell.upload ? pendingCell.upload.localUri : ""
                                onCancel: if (pendingCell.upload) viewModel.cancelUpload(pendingCell.upload.id)
                            }
                        }
                    }
                }
            }
            Component {
                id: loadingRow
                Item {
                    objectName: "loadingMore"
                    height: 24 + 24 + 24
                    GoldRing {
                        anchors.centerIn: parent
                        progress: null
                        size: 24
                        lineWidth: 2
                        track: Theme.withOpacity(Theme.ivory, 0.2)
                    }
                }
            }
        }
    }

    Item {
        id: bottomBar
        objectName: "bottomBar"
        anchors.bottom: parent.bottom
        width: parent.width
        height: 56 + 76 + 16
        opacity: root.selecting ? 0 : 1
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: 200; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.easeOutCurve }
        }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.withOpacity(Theme.ink, 0) }
                GradientStop { position: 0.7; color: Theme.ink }
            }
        }
        // The bar takes the taps that land on it, not the rows beneath.
        MouseArea { anchors.fill: parent }

        Row {
            y: 56
            height: 76
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 40

            ButtonBase {
                id: pickerButton
                objectName: "pickerButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 48
                height: 48
                hitKind: HitShape.Circle
                accessibleName: "Upload from gallery"
                onClicked: picker.open()
                PlainPressStyle {
                    anchors.fill: parent
                    pressed: pickerButton.down
                    RingGlyph { icon: "photo.on.rectangle" }
                }
            }
            Shutter {
                objectName: "shutter"
                anchors.verticalCenter: parent.verticalCenter
                size: 76
                pulsing: true
                label: "Take photo"
                onClicked: root.cameraOpen = true
            }
            ButtonBase {
                id: membersButton
                objectName: "bottomMembersButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 48
                height: 48
                hitKind: HitShape.Circle
                accessibleName: "Members"
                onClicked: root.openMembers(root.groupId)
                PlainPressStyle {
                    anchors.fill: parent
                    pressed: membersButton.down
                    RingGlyph { icon: "person.2.fill" }
                }
            }
        }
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
        shown: root.viewerRequest !== null && root.viewerLinked
        sourceComponent: Component {
            Loader {
                id: viewerLoader
                objectName: "viewerLoader"
                Component.onCompleted: {
                    const request = root.viewerRequest
                    setSource(root.viewerUrl, {
                        overlays: root.overlays,
                        groupId: root.groupId,
                        initialPhotoId: request.photoId,
                        filterRaw: request.filterRaw,
                        startsInSlideshow: request.slideshow
                    })
                }
                // Closing destroys the viewer: not from inside its own signal.
                Connections {
                    target: viewerLoader.item
                    ignoreUnknownSignals: true
                    function onClose() { Qt.callLater(root.closeViewer) }
                }
            }
        }
    }
}
