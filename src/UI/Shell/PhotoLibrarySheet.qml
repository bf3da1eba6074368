import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Shell

// The photo library as a sheet rising over a dim: the folder's images as a
// grid of thumbnails, newest first. With `multiple` a tap chooses or lets go
// of a photo and each chosen tile shows its place in the choice; "Add" hands
// them over in that order. Without it a tap hands the one photo over at once.
// Cancel, a tap on the dim or a back key hands nothing over.
Item {
    id: sheet
    objectName: "photoLibrarySheet"
    property string title
    property bool multiple: false
    property string folder: ""
    readonly property alias library: photos

    // Emitted once at most, with the chosen photos' file URLs in order.
    signal chosen(var urls)
    // After the sheet has left the screen; the picker then destroys it.
    signal gone()

    property bool shown: false
    property bool closing: false

    anchors.fill: parent
    Component.onCompleted: {
        photos.reload()
        shown = true
    }

    function tap(row) {
        if (closing)
            return
        photos.toggle(row)
        if (!multiple)
            add()
    }
    function add() {
        if (closing || photos.chosenCount === 0)
            return
        closing = true
        shown = false
        chosen(photos.chosenUrls())
    }
    function cancel() {
        closing = true
        shown = false
    }

    PhotoLibraryModel {
        id: photos
        folder: sheet.folder
        multiple: sheet.multiple
        onRefused: fullHint.flash()
    }

    Rectangle {
        id: dim
        objectName: "pickerDim"
        anchors.fill: parent
        color: Theme.withOpacity("#000000", 0.5)
        opacity: sheet.shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        MouseArea {
            anchors.fill: parent
            onClicked: sheet.cancel()
        }
    }

    Rectangle {
        id: panel
        objectName: "pickerPanel"
        readonly property real topGap: 44
        width: parent.width
        height: parent.height - topGap + radius
        y: sheet.shown ? topGap : parent.height
        radius: 20
        color: Theme.surface
        Behavior on y {
            NumberAnimation {
                duration: 300
                easing.type: Easing.OutCubic
                onRunningChanged: if (!running && !sheet.shown) sheet.gone()
            }
        }
        MouseArea { anchors.fill: parent } // taps on the sheet stay on it

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            width: 36; height: 5; radius: 2.5
            color: Theme.outline
        }

        Item {
            id: header
            y: 16
            width: parent.width
            height: 44

            TextButton {
                objectName: "pickerCancel"
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "Cancel"
                color: Theme.ivoryMuted
                style: Fonts.style("Manrope-Regular", 16, 20, 0)
                onClicked: sheet.cancel()
            }
            QuorText {
                objectName: "pickerTitle"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 200)
                text: sheet.title
                style: Fonts.style("Manrope-Bold", 16, 20, 0.1)
                color: Theme.ivory
                elide: Text.ElideRight
            }
        }

        QuorText {
            id: fullHint
            objectName: "pickerHint"
            anchors.horizontalCenter: parent.horizontalCenter
            y: header.y + header.height
            width: parent.width - 40
            horizontalAlignment: Text.AlignHCenter
            text: !sheet.multiple ? "Tap a photo to choose it"
                  : photos.full ? "That's " + photos.maximum + ", the most you can add at once"
                  : "Up to " + photos.maximum + ", in the order you tap them"
            style: Fonts.style("Manrope-Regular", 12, 16, 0)
            color: photos.full ? Theme.gold : Theme.muted

            function flash() { flashAnimation.restart() }
            SequentialAnimation {
                id: flashAnimation
                NumberAnimation { target: fullHint; property: "opacity"; to: 0.3; duration: 120 }
                NumberAnimation { target: fullHint; property: "opacity"; to: 1; duration: 240 }
            }
        }

        GridView {
            id: grid
            objectName: "pickerGrid"
            readonly property real tileSide: Math.floor(width / 3)
            // Filled square tiles: the short side of a 3:2 photo still covers the tile.
            readonly property int decodeEdge: Math.ceil(tileSide * Screen.devicePixelRatio * 1.5)
            x: (parent.width - 3 * tileSide) / 2
            y: fullHint.y + fullHint.height + 10
            width: parent.width
            height: parent.height - panel.radius - y
            cellWidth: tileSide
            cellHeight: tileSide
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            bottomMargin: addBar.visible ? addBar.height : 0
            // Through the alias: Qt 6.4's compiled binding hands the grid
            // an undefined model when it names the id.
            model: sheet.library

            delegate: Item {
                id: tile
                required property int index
                required property url url
                required property string name
                required property int order
                objectName: "libraryTile_" + name
                width: grid.cellWidth
                height: grid.cellHeight
                Accessible.role: Accessible.CheckBox
                Accessible.name: name
                Accessible.checked: order > 0

                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 1
                    color: Theme.raised

                    LibraryThumbnail {
                        id: thumbnail
                        objectName: "thumbnail"
                        anchors.fill: parent
                        folder: photos.shownFolder
                        source: tile.url
                        downsample: grid.decodeEdge
                        contentMode: ContentMode.Fill
                    }
                    SystemSymbol {
                        anchors.centerIn: parent
                        visible: thumbnail.status === LoaderImage.Error
                        name: "photo"
                        size: 26
                        color: Theme.muted
                    }
                    Rectangle {
                        anchors.fill: parent
                        visible: tile.order > 0
                        color: Theme.withOpacity("#000000", 0.18)
                        border.color: Theme.gold
                        border.width: 3
                    }
                    Rectangle {
                        objectName: "orderBadge"
                        visible: sheet.multiple
                        x: parent.width - width - 6
                        y: 6
                        width: 26
                        height: 26
                        radius: 13
                        color: tile.order > 0 ? Theme.gold : Theme.withOpacity("#000000", 0.25)
                        border.color: tile.order > 0 ? Theme.gold : Theme.withOpacity(Theme.ivory, 0.9)
                        border.width: 1.5
                        QuorText {
                            objectName: "order"
                            anchors.centerIn: parent
                            text: tile.order > 0 ? String(tile.order) : ""
                            style: Fonts.style("Manrope-Bold", tile.order > 99 ? 10 : 13, 16, 0)
                            color: Theme.onGold
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: sheet.tap(tile.index)
                }
            }
        }

        ActivitySpinner {
            anchors.centerIn: grid
            visible: photos.loading
            color: Theme.ivoryMuted
        }

        EmptyState {
            objectName: "pickerEmpty"
            anchors.fill: grid
            visible: !photos.loading && photos.count === 0
            icon: "photo"
            title: "No photos yet"
            body: "Images in " + photos.shownFolder + " show up here."
        }

        // The choice so far, handed over with one tap.
        Item {
            id: addBar
            visible: sheet.multiple && photos.chosenCount > 0
            x: 0
            width: parent.width
            height: 56 + 16 + 28
            y: parent.height - panel.radius - height

            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.withOpacity(Theme.surface, 0) }
                    GradientStop { position: 0.35; color: Theme.surface }
                }
            }
            GoldButton {
                objectName: "pickerAdd"
                x: 20
                y: 16
                width: parent.width - 40
                text: photos.chosenCount === 1 ? "Add 1 photo" : "Add " + photos.chosenCount + " photos"
                onClicked: sheet.add()
            }
        }
    }
}
