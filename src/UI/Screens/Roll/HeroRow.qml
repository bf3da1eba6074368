import QtQuick

// A day's photo shown across the whole row.
RollRow {
    id: row
    required property var photo

    signal open(string photoId)
    signal longPress(string photoId)

    HeroTile {
        objectName: "hero_" + row.photo.id
        width: row.width
        imageUrl: row.photo.imageUrl
        uploaderName: row.photo.uploaderName
        photoCaption: row.photo.caption
        starCount: row.photo.starCount
        onClicked: row.open(row.photo.id)
        onLongClicked: row.longPress(row.photo.id)
    }
}
