import QtQuick

// How far a bulk save or delete has got.
RollRow {
    id: row
    required property int bulkAction
    required property int bulkDone
    required property int bulkTotal

    BulkProgressBar {
        objectName: "bulkProgress"
        width: row.width
        action: row.bulkAction
        done: row.bulkDone
        total: row.bulkTotal
    }
}
