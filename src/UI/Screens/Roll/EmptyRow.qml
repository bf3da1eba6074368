import QtQuick

// A roll without photos yet.
RollRow {
    id: row

    EmptyRoll {
        objectName: "emptyRoll"
        width: row.width
        title: "Nothing developed yet"
        body: "Take the first one — everyone on the roll sees it straight away."
    }
}
