import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Shell
import Brelic.Screens.Activity

// What happened lately across the person's rolls; a row opens its roll.
Item {
    id: root
    required property Overlays overlays

    signal openGroup(string groupId)

    ActivityViewModel { id: viewModel }

    ActivityView {
        objectName: "activityView"
        anchors.fill: parent
        events: viewModel.events
        onRowTapped: (groupId) => root.openGroup(groupId)
    }
}
