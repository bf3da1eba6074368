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

    // Dialog callbacks may outlive the screen: they check this first.
    property var guard: ({ alive: true })

    // The id of the photo on screen.
    property string currentId: ""
    property bool controlsVisible: true
    // The page zoomed in, if any. The zoom is that page's own, so it ends
    // with the page: another page on screen is not zoomed.
    property string zoomedId: ""
    readonly property bool isZoomed: zoomedId.length > 0 && zoomedId === currentId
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

    // The device stays awake only while a slideshow plays.
    Binding {
        target: IdleTimer
        property: "disabled"
        value: root.slideshowRunning
    }
    Component.onDestruction: {
        guard.alive = false
        IdleTimer.disabled = false
    }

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
        const guard = root.guard
        const vm = viewModel
        const overlays = root.overlays
        overlays.showDialog({
            title: "Caption",
            content: captionContent,
            confirm: {
                label: "Save",
                perform: function() {
                    overlays.closeDialog()
                    if (guard.alive)
                        vm.setCaption(photoId, draft.captionToSave())
                }
            },
            dismiss: { label: "Cancel", perform: function() { overlays.closeDialog() } }
        })
    }

    function endDrag(mode, dx, velocity) {
        if (mode === "dismiss") {
            if (ViewerTexts.dismissCloses(dismissOffset))
                root.close()
            else
                springBack.restart()
        } else if (mode === "page") {
            pager.settle(dx, velocity)
        }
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

    Item {
        id: pagerHost
        objectName: "pagerHost"
        width: root.width
        height: root.height
        y: root.dismissOffset
        scale: 1 - 0.12 * root.dismissProgress

        ListView {
            id: pager
            objectName: "pager"
            anchors.fill: parent
            orientation: ListView.Horizontal
            interactive: false
            clip: true
            cacheBuffer: Math.max(0, width)
            model: viewModel.photos
            boundsBehavior: Flickable.StopAtBounds

            // A swipe or a slide is under way: it settles on its own page.
            function busy() {
                return slide.running || swipe.active
            }
            function visibleIndex() {
                return indexAt(contentX + width / 2, height / 2)
            }
            function contentXFor(index) {
                const was = contentX
                positionViewAtIndex(index, ListView.Beginning)
                const at = contentX
                contentX = was
                return at
            }
            function place(index) {
                slide.stop()
                positionViewAtIndex(index, ListView.Beginning)
            }
            function slideTo(index, duration) {
                slide.stop()
                slide.to = contentXFor(index)
                slide.duration = duration
                slide.easing.type = duration === 450 ? Easing.InOutQuad : Easing.OutCubic
                slide.start()
            }
            // After a swipe: on to the next or previous page, or back.
            property int dragFrom: 0
            property real dragStartX: 0
            function beginDrag() {
                slide.stop()
                dragFrom = Math.max(0, visibleIndex())
                dragStartX = contentX
            }
            function follow(dx) {
                const first = contentXFor(0)
                const last = contentXFor(Math.max(0, count - 1))
                contentX = Math.max(first, Math.min(last, dragStartX - dx))
            }
            function settle(dx, velocity) {
                let index = dragFrom
                if (dx < -width * 0.2 || velocity < -500)
                    index = dragFrom + 1
                else if (dx > width * 0.2 || velocity > 500)
                    index = dragFrom - 1
                index = Math.max(0, Math.min(count - 1, index))
                const photoId = viewModel.state.idAt(index)
                slideTo(index, 250)
                if (photoId.length > 0)
                    root.currentId = photoId
            }

            NumberAnimation {
                id: slide
                target: pager
                property: "contentX"
            }

            delegate: Item {
                id: page
                required property string photoId
                required property url imageUrl
                required property url thumbnailUrl
                required property string accessibleName
                width: pager.width
                height: pager.height

                ZoomableImage {
                    id: zoomable
                    objectName: "zoomable_" + page.photoId
                    anchors.fill: parent
                    maxScale: 4.0
                    onTapped: root.photoTapped()
                    onZoomChanged: (zoomed) => {
                        if (zoomed)
                            root.zoomedId = page.photoId
                        else if (root.zoomedId === page.photoId)
                            root.zoomedId = ""
                    }
                    // A page the slideshow moved on from shows the whole photo
                    // again, so the next page is not taken for a zoomed one.
                    Connections {
                        target: root
                        function onCurrentIdChanged() {
                            if (root.currentId !== page.photoId)
                                zoomable.reset()
                        }
                    }

                    LoaderImage {
                        objectName: "thumbnail"
                        anchors.fill: parent
                        source: page.thumbnailUrl
                        contentMode: ContentMode.Fit
                        visible: full.status !== LoaderImage.Ready || full.opacity < 1
                    }
                    LoaderImage {
                        id: full
                        objectName: "fullImage"
                        anchors.fill: parent
                        source: page.imageUrl
                        contentMode: ContentMode.Fit
                        opacity: 0
                        Accessible.role: Accessible.Graphic
                        Accessible.name: page.accessibleName
                        onLoaded: {
                            if (fromMemory) {
                                opacity = 1
                            } else {
                                opacity = 0
                                fadeIn.start()
                            }
                        }
                        NumberAnimation { id: fadeIn; target: full; property: "opacity"; to: 1; duration: 400 }
                    }
                }
            }
        }

        DragHandler {
            id: swipe
            objectName: "swipe"
            target: null
            enabled: !root.isZoomed
            dragThreshold: 10
            // "page" or "dismiss", decided by the drag's first move.
            property string mode: ""
            onActiveChanged: {
                if (active) {
                    mode = ""
                    springBack.stop()
                    pager.beginDrag()
                } else {
                    root.endDrag(mode, translation.x, centroid.velocity.x)
                    mode = ""
                }
            }
            onTranslationChanged: {
                if (!active)
                    return
                const dx = translation.x
                const dy = translation.y
                if (mode === "")
                    mode = ViewerTexts.dismissOffset(dx, dy, 0) !== 0 ? "dismiss" : "page"
                if (mode === "dismiss")
                    root.dismissOffset = ViewerTexts.dismissOffset(dx, dy, root.dismissOffset)
                else
                    pager.follow(dx)
            }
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
