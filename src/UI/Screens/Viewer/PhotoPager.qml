import QtQuick
import Brelic.Components
import Brelic.Screens.Viewer

// The viewer's pages, one zoomable photo each, and the drag over them:
// sideways it pages, up or down it moves the pages towards closing.
Item {
    id: host
    required property CarouselViewModel viewModel
    // The photo on screen: a page that is not it shows its whole photo.
    property string currentId
    // A zoomed page pans instead of paging.
    property bool zoomed: false
    // The page zoomed in, if any. The zoom is that page's own, so it ends
    // with the page: another page on screen is not zoomed.
    property string zoomedId: ""
    property real dismissOffset: 0

    signal tapped()
    // A swipe settled on this photo.
    signal settledOn(string photoId)
    signal dragStarted()
    signal dismissMoved(real offset)
    signal dismissEnded()

    // A swipe or a slide is under way: it settles on its own page.
    function busy() {
        return slide.running || swipe.active
    }
    function visibleIndex() {
        return pager.indexAt(pager.contentX + pager.width / 2, pager.height / 2)
    }
    function place(index) {
        slide.stop()
        pager.positionViewAtIndex(index, ListView.Beginning)
    }
    function slideTo(index, duration) {
        slide.stop()
        slide.to = pager.contentXFor(index)
        slide.duration = duration
        slide.easing.type = duration === 450 ? Easing.InOutQuad : Easing.OutCubic
        slide.start()
    }

    ListView {
        id: pager
        objectName: "pager"
        anchors.fill: parent
        orientation: ListView.Horizontal
        interactive: false
        clip: true
        cacheBuffer: Math.max(0, width)
        model: host.viewModel.photos
        boundsBehavior: Flickable.StopAtBounds

        function contentXFor(index) {
            const was = contentX
            positionViewAtIndex(index, ListView.Beginning)
            const at = contentX
            contentX = was
            return at
        }
        // After a swipe: on to the next or previous page, or back.
        property int dragFrom: 0
        property real dragStartX: 0
        function beginDrag() {
            slide.stop()
            dragFrom = Math.max(0, host.visibleIndex())
            dragStartX = contentX
        }
        function follow(dx) {
            const first = contentXFor(0)
            const last = contentXFor(Math.max(0, count - 1))
            contentX = Math.max(first, Math.min(last, dragStartX - dx))
        }
        function settle(dx, velocity) {
            const index = PagingRule.settledIndex(dragFrom, count, dx, velocity, width)
            const photoId = host.viewModel.state.idAt(index)
            host.slideTo(index, 250)
            if (photoId.length > 0)
                host.settledOn(photoId)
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
                onTapped: host.tapped()
                onZoomChanged: (zoomed) => {
                    if (zoomed)
                        host.zoomedId = page.photoId
                    else if (host.zoomedId === page.photoId)
                        host.zoomedId = ""
                }
                // A page the slideshow moved on from shows the whole photo
                // again, so the next page is not taken for a zoomed one.
                Connections {
                    target: host
                    function onCurrentIdChanged() {
                        if (host.currentId !== page.photoId)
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
        enabled: !host.zoomed
        dragThreshold: 10
        // "page" or "dismiss", decided by the drag's first move.
        property string mode: ""
        onActiveChanged: {
            if (active) {
                mode = ""
                host.dragStarted()
                pager.beginDrag()
            } else {
                if (mode === "dismiss")
                    host.dismissEnded()
                else if (mode === "page")
                    pager.settle(translation.x, centroid.velocity.x)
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
                host.dismissMoved(ViewerTexts.dismissOffset(dx, dy, host.dismissOffset))
            else
                pager.follow(dx)
        }
    }
}
