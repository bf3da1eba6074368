import QtQuick

// Three equal cells of photos; a short row keeps the columns of full ones.
RollRow {
    id: row
    required property var photos
    property bool selecting: false

    signal open(string photoId)
    signal longPress(string photoId)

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
                    isSelecting: row.selecting
                    isFavorite: cellItem.tile ? cellItem.tile.favorite : false
                    onClicked: if (cellItem.tile) row.open(cellItem.tile.id)
                    onLongClicked: if (cellItem.tile) row.longPress(cellItem.tile.id)
                }
            }
        }
    }
}
