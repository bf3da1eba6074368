import QtQuick
import Brelic.Screens.Roll

// Three cells of uploads under way, each with its progress and a cancel.
RollRow {
    id: row
    required property var uploads
    property GroupViewModel group: null

    Row {
        spacing: 6
        Repeater {
            model: 3
            delegate: Item {
                id: pendingCell
                required property int index
                readonly property var upload: index < row.uploads.length ? row.uploads[index] : null
                width: row.cell
                height: row.cell
                PendingTile {
                    objectName: pendingCell.upload ? "pending_" + pendingCell.upload.id : ""
                    anchors.fill: parent
                    visible: pendingCell.upload !== null
                    progress: pendingCell.upload ? pendingCell.upload.progress : 0
                    isFailed: pendingCell.upload ? pendingCell.upload.failed : false
                    localUri: pendingCell.upload ? pendingCell.upload.localUri : ""
                    onCancel: if (pendingCell.upload) row.group.cancelUpload(pendingCell.upload.id)
                }
            }
        }
    }
}
