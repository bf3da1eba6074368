import QtQuick
import Brelic.Components
import Brelic.Screens.Roll

// Uploads that failed, with a retry for all of them.
RollRow {
    id: row
    required property int count
    property GroupViewModel group: null

    InlineError {
        objectName: "failedBanner"
        width: row.width
        message: RollTexts.failedBanner(row.count)
        actionLabel: "Retry"
        action: function() { row.group.retryFailed() }
    }
}
