import QtQuick
import Brelic.Screens.Home

// Loaded, no rolls: the empty home.
HomeView {
    property int settleMs: 2600
    userName: "Maya Rao"
    isLoading: false
    rolls: RollListModel {}
}
