import QtQuick
import Brelic.Screens.Activity

// The feed with nothing in it.
ActivityView {
    events: ActivityListModel {}
}
