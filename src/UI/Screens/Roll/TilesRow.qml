import QtQuick

// Three equal cells of photos; a short row keeps the columns of full ones.
RollRow {
    id: row
    required property var photos
    property bool selecting: false

    signal open(string photoId)
    signal longPress(string photoId)

    // A cell of the row: its photo's marks, or nothing past the row's last photo.
    component Cell: PhotoTile {
        property var tile: null
        objectName: tile ? "tile_" + tile.id : ""
        visible: tile !== null
        thumbnailUrl: tile ? tile.thumbnailUrl : ""
        uploaderName: tile ? tile.uploaderName : ""
        photoCaption: tile ? tile.caption : ""
        totalReactions: tile ? tile.totalReactions : 0
        isSelected: tile ? tile.selected : false
        isFavorite: tile ? tile.favorite : false
    }

    // Placed by hand rather than by a Row and Repeater: three fewer items and
    // no delegate model in every row the list makes while it scrolls.
    Cell {
        tile: row.photos.length > 0 ? row.photos[0] : null
        width: row.cell
        height: row.cell
        isSelecting: row.selecting
        onClicked: if (tile) row.open(tile.id)
        onLongClicked: if (tile) row.longPress(tile.id)
    }
    Cell {
        tile: row.photos.length > 1 ? row.photos[1] : null
        x: row.cell + 6
        width: row.cell
        height: row.cell
        isSelecting: row.selecting
        onClicked: if (tile) row.open(tile.id)
        onLongClicked: if (tile) row.longPress(tile.id)
    }
    Cell {
        tile: row.photos.length > 2 ? row.photos[2] : null
        x: 2 * (row.cell + 6)
        width: row.cell
        height: row.cell
        isSelecting: row.selecting
        onClicked: if (tile) row.open(tile.id)
        onLongClicked: if (tile) row.longPress(tile.id)
    }
}
