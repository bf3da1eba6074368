import QtQuick

// One row of the roll's list, named by its id and inset from the list's
// edges; as tall as what it shows.
Item {
    id: row
    required property string rowId
    required property string kind
    readonly property ListView list: ListView.view as ListView
    // The side of one of three equal cells.
    readonly property real cell: (width - 12) / 3

    objectName: "row_" + rowId
    x: 20
    width: list ? list.width - 40 : 0
    height: childrenRect.height
}
