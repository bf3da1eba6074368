import QtQuick
import Brelic.Theme

// The scroll indicator of a vertical scroll view: a thin ivory bar along its
// right edge, shown while the view moves and fading out once it rests. A view
// whose content fits shows none. Drawn over the view it is given, whatever
// item declares it.
Item {
    id: root
    required property Flickable flickable

    // The bar's length and place as fractions of the track, squeezed (never
    // below `minimumLength`) while the view overshoots an end.
    readonly property real minimumLength: 36
    readonly property bool scrollable: flickable.contentHeight > flickable.height + 0.5
    readonly property bool active: scrollable && (flickable.moving || flickable.flicking || flickable.dragging)

    parent: flickable
    x: flickable.width - width - 3
    y: 3
    width: 3
    height: Math.max(0, flickable.height - 6)
    z: 100

    readonly property real ratio: Math.min(1, flickable.visibleArea.heightRatio)
    readonly property real start: flickable.visibleArea.yPosition
    // The view's visible part, clamped to the content: overshoot shortens the bar.
    readonly property real shownTop: Math.max(0, Math.min(1, start))
    readonly property real shownBottom: Math.max(0, Math.min(1, start + ratio))

    Rectangle {
        id: thumb
        objectName: "scrollThumb"
        readonly property real length: Math.min(root.height,
                                                Math.max(root.minimumLength, (root.shownBottom - root.shownTop) * root.height))
        width: root.width
        height: length
        y: Math.max(0, Math.min(root.height - length, root.shownTop * root.height))
        radius: width / 2
        color: Theme.withOpacity(Theme.ivory, 0.35)
        opacity: root.active ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: root.active ? 120 : 450; easing.type: Easing.OutQuad }
        }
    }
}
