import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Viewer

// The viewer's bottom bar: caption, stars and position, reactions, actions.
Item {
    id: root
    // The current photo as CarouselUiState.currentPhoto gives it.
    property var photo: ({})
    property int position: 0
    property int total: 0
    // The stored key of the person's reaction; "" for none.
    property string myReaction
    property bool isFavorite: false
    property bool canDelete: false

    signal react(string reaction)
    signal toggleFavorite()
    signal sharePhoto()
    signal download()
    signal deletePhoto()

    readonly property var chips: ViewerTexts.reactionChips(photo.reactionCounts || ({}), myReaction)

    implicitHeight: column.implicitHeight + 54 + 14
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.clear }
            GradientStop { position: 1; color: Theme.photoScrimBottom }
        }
    }

    Column {
        id: column
        x: 24
        y: 54
        width: root.width - 48
        spacing: 12

        QuorText {
            objectName: "caption"
            visible: root.photo.hasCaption === true
            width: parent.width
            text: root.photo.caption || ""
            style: Fonts.style("CormorantGaramond-MediumItalic", 22, 26, 0)
            color: Theme.ivory
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }

        Item {
            width: parent.width
            height: Math.max(starredBy.implicitHeight, positionReadout.implicitHeight)
            Readout {
                id: starredBy
                objectName: "starredBy"
                visible: text.length > 0
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - positionReadout.width - 10)
                text: ViewerTexts.starredByText(root.photo.starCount || 0)
                color: Theme.gold
            }
            Readout {
                id: positionReadout
                objectName: "position"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: implicitWidth
                text: ViewerTexts.positionText(root.position, root.total)
                color: Theme.muted
            }
        }

        Row {
            objectName: "reactions"
            spacing: 6
            // Five chips that stay in place; only what they show changes.
            Repeater {
                model: 5
                delegate: ReactionChip {
                    id: chip
                    required property int index
                    readonly property var chipData: root.chips[index]
                    objectName: "reaction_" + chipData.key
                    glyph: chipData.glyph
                    countText: chipData.count
                    showsCount: chipData.showsCount
                    mine: chipData.mine
                    onClicked: root.react(chip.chipData.key)
                }
            }
        }

        Item {
            width: parent.width
            height: actions.implicitHeight
            Row {
                id: actions
                objectName: "actions"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                StarAction {
                    objectName: "starAction"
                    isFavorite: root.isFavorite
                    onClicked: root.toggleFavorite()
                }
                ViewerAction {
                    objectName: "shareAction"
                    icon: "square.and.arrow.up"
                    label: "Share"
                    onClicked: root.sharePhoto()
                }
                ViewerAction {
                    objectName: "saveAction"
                    icon: "arrow.down.to.line"
                    label: "Save"
                    onClicked: root.download()
                }
                ViewerAction {
                    objectName: "deleteAction"
                    visible: root.canDelete
                    icon: "trash"
                    label: "Delete"
                    onClicked: root.deletePhoto()
                }
            }
        }
    }
}
