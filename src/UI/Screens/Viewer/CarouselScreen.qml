import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Shell
import Brelic.Screens.Viewer

// The full-screen viewer of one roll: one zoomable photo per page, bars over
// the photo on screen, a drag up or down to close, and a slideshow.
Item {
    id: root
    required property Overlays overlays
    property string groupId
    // "" opens on the newest photo.
    property string initialPhotoId
    property string filterRaw
    property bool startsInSlideshow: false

    signal close()

    // The id of the photo on screen.
    property string currentId: ""
    property bool controlsVisible: true
    readonly property bool isZoomed: pager.zoomedId.length > 0 && pager.zoomedId === currentId
    // Vertical displacement of the pager while a dismiss drag moves.
    property real dismissOffset: 0
    property bool slideshowRunning: startsInSlideshow
    property bool seeded: false

    readonly property var current: viewModel.state.currentPhoto(root.currentId)
    readonly property bool hasCurrent: current.present === true
    readonly property real dismissProgress: ViewerTexts.dismissProgress(dismissOffset)

    CarouselViewModel {
        id: viewModel
        objectName: "viewModel"
        groupId: root.groupId
        initialPhotoId: root.initialPhotoId
        filterRaw: root.filterRaw
        startsInSlideshow: root.startsInSlideshow
    }

    Slideshow {
        id: slideshow
        objectName: "slideshow"
        viewModel: viewModel
        running: root.slideshowRunning
        currentId: root.currentId
        onStarted: root.controlsVisible = false
        onAdvance: (photoId) => root.showPage(photoId, 450)
        onReachedEnd: {
            root.slideshowRunning = false
            root.controlsVisible = true
        }
    }

    // The device stays awake only while a slideshow plays. A viewer made
    // ahead, before it has its roll, leaves it alone.
    Binding {
        target: IdleTimer
        property: "disabled"
        value: root.slideshowRunning
        when: root.groupId.length > 0
    }
    Component.onDestruction: if (root.groupId.length > 0) IdleTimer.disabled = false

    // The first non-empty list picks the page; later lists never move it.
    function seed() {
        if (seeded || viewModel.state.isEmpty)
            return
        seeded = true
        showPage(viewModel.state.seedId(viewModel.initialPhotoId), 0)
    }
    readonly property bool listEmpty: viewModel.state.isEmpty
    onListEmptyChanged: seed()
    Component.onCompleted: {
        seed()
        if (slideshowRunning)
            controlsVisible = false
    }
    // A viewer made ahead is handed its roll last, as it is shown.
    onGroupIdChanged: if (slideshowRunning) controlsVisible = false

    onCurrentIdChanged: {
        if (currentId.length === 0)
            return
        viewModel.setCurrentPhotoId(currentId)
        const index = viewModel.state.indexOf(currentId)
        if (index < 0)
            return
        if (ViewerTexts.asksForOlder(index, viewModel.state.count))
            viewModel.loadOlder()
    }

    // When the photo on screen leaves the list, the photo now on the visible
    // page becomes the current one; otherwise the page stays on its photo.
    function followList() {
        if (!seeded || viewModel.state.isEmpty)
            return
        const index = viewModel.state.indexOf(currentId)
        if (index >= 0) {
            // Rows that came or went before it may have shifted the page.
            if (!pager.busy() && pager.visibleIndex() !== index)
                pager.place(index)
            return
        }
        const shown = Math.max(0, Math.min(viewModel.state.count - 1, pager.visibleIndex()))
        pager.place(shown)
        currentId = viewModel.state.idAt(shown)
    }
    Connections {
        target: viewModel
        function onStateChanged() { root.followList() }
        function onEventChanged() { root.handleEvent(viewModel.event) }
    }

    function showPage(photoId, duration) {
        const index = viewModel.state.indexOf(photoId)
        if (index < 0)
            return
        currentId = photoId
        if (duration > 0)
            pager.slideTo(index, duration)
        else
            pager.place(index)
    }

    function photoTapped() {
        if (slideshowRunning) {
            slideshowRunning = false
            controlsVisible = true
        } else {
            controlsVisible = !controlsVisible
        }
    }

    function toggleSlideshow() {
        slideshowRunning = !slideshowRunning
        if (slideshowRunning)
            controlsVisible = false
    }

    function handleEvent(event) {
        if (event.kind.length === 0)
            return
        if (event.kind === "saved" || event.kind === "failed")
            overlays.snack(event.snackText)
        else if (event.kind === "shareReady")
            Sharing.sharePhoto(event.filePath, event.caption)
        else if (event.kind === "deleted" && viewModel.state.count < 2)
            root.close()
        viewModel.clearEvent()
    }

    property CaptionDraft captionDraft: null
    Component { id: draftMaker; CaptionDraft {} }
    Component { id: captionContent; CaptionField { draft: root.captionDraft } }

    function editCaption(photo) {
        const draft = draftMaker.createObject(root)
        draft.load(photo.caption || "")
        if (captionDraft)
            captionDraft.destroy()
        captionDraft = draft
        const photoId = photo.id
        const overlays = root.overlays
        overlays.showDialog({
            owner: root,
            title: "Caption",
            content: captionContent,
            confirm: {
                label: "Save",
                perform: function() {
                    overlays.closeDialog()
                    viewModel.setCaption(photoId, draft.captionToSave())
                }
            },
            dismiss: { label: "Cancel", perform: function() { overlays.closeDialog() } }
        })
    }

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: "black"
        opacity: 1 - 0.6 * root.dismissProgress
    }

    ActivitySpinner {
        objectName: "spinner"
        anchors.centerIn: parent
        width: 28
        height: 28
        visible: viewModel.state.isLoading && viewModel.state.isEmpty
        color: "white"
    }

    PhotoPager {
        id: pager
        objectName: "pagerHost"
        width: root.width
        height: root.height
        y: root.dismissOffset
        scale: 1 - 0.12 * root.dismissProgress
        viewModel: viewModel
        currentId: root.currentId
        zoomed: root.isZoomed
        dismissOffset: root.dismissOffset
        onTapped: root.photoTapped()
        onSettledOn: (photoId) => root.currentId = photoId
        onDragStarted: springBack.stop()
        onDismissMoved: (offset) => root.dismissOffset = offset
        onDismissEnded: {
            if (ViewerTexts.dismissCloses(root.dismissOffset))
                root.close()
            else
                springBack.restart()
        }
    }

    NumberAnimation {
        id: springBack
        target: root
        property: "dismissOffset"
        to: 0
        duration: 350
        easing.type: Easing.BezierSpline
        easing.bezierCurve: Theme.designCurve
    }

    // Desktop: the arrow keys page; Escape and the other back keys go on to
    // the root view, which closes the viewer through back().
    focus: true
    Keys.onPressed: (event) => {
        const step = (event.modifiers & ~Qt.KeypadModifier) !== Qt.NoModifier ? 0
                   : event.key === Qt.Key_Left ? -1 : event.key === Qt.Key_Right ? 1 : 0
        if (step === 0 || root.overlays.hasDialog)
            return
        event.accepted = true
        if (!isZoomed)
            pageBy(step)
    }
    function back() {
        root.close()
        return true
    }
    // The caption dialog may have taken the keyboard: it comes back here.
    readonly property bool dialogShown: overlays.hasDialog
    onDialogShownChanged: if (!dialogShown) root.forceActiveFocus()
    function pageBy(step) {
        const index = viewModel.state.indexOf(currentId) + step
        if (index >= 0 && index < viewModel.state.count)
            showPage(viewModel.state.idAt(index), 250)
    }

    Item {
        id: bars
        objectName: "bars"
        anchors.fill: parent
        readonly property bool shown: root.controlsVisible && root.hasCurrent
        opacity: shown ? 1 : 0
        visible: opacity > 0
        enabled: shown
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }

        TopControls {
            id: topControls
            objectName: "topControls"
            width: parent.width
            photo: root.current
            isSlideshowRunning: root.slideshowRunning
            menuLayer: menuLayer
            onToggleSlideshow: root.toggleSlideshow()
            onCloseViewer: root.close()
            onDeletePhoto: viewModel.deletePhoto(root.current.id)
            onEditCaption: root.editCaption(root.current)
            onReportPhoto: viewModel.report(root.current.id, "inappropriate")
        }

        BottomControls {
            id: bottomControls
            objectName: "bottomControls"
            width: parent.width
            anchors.bottom: parent.bottom
            photo: root.current
            position: root.current.position || 0
            total: viewModel.state.count
            myReaction: viewModel.currentReaction
            isFavorite: root.current.isFavorite === true
            canDelete: root.current.canDelete === true
            onReact: (reaction) => viewModel.toggleReaction(root.current.id, reaction)
            onToggleFavorite: viewModel.toggleFavorite(root.current.id)
            onSharePhoto: viewModel.share(root.current.id)
            onDownload: viewModel.download(root.current.id)
            onDeletePhoto: viewModel.deletePhoto(root.current.id)
        }
    }

    Item {
        id: menuLayer
        objectName: "menuLayer"
        anchors.fill: parent
        z: 10
    }
}
