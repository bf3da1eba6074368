import QtQuick
import Brelic.Theme
import Brelic.Screens.Roll

// The two empty states: the empty roll, and a filter that found nothing.
Rectangle {
    color: Theme.ink

    Column {
        x: 20
        width: parent.width - 40
        EmptyRoll {
            width: parent.width
            title: "Nothing developed yet"
            body: "Take the first one — everyone on the roll sees it straight away."
        }
        EmptyRoll {
            width: parent.width
            title: "No photos from Ben"
            body: "Nothing here yet. Clear the filter to see the whole roll."
            actionLabel: "Show all photos"
            action: function() {}
        }
    }
}
