import QtQuick
import Brelic.Screens.Roll

// A filter that leaves nothing to show, with the way back to the whole roll.
RollRow {
    id: row
    required property string title
    property GroupViewModel group: null

    EmptyRoll {
        objectName: "emptyFiltered"
        width: row.width
        title: row.title
        body: "Nothing here yet. Clear the filter to see the whole roll."
        actionLabel: "Show all photos"
        action: function() { row.group.setFilterAll() }
    }
}
