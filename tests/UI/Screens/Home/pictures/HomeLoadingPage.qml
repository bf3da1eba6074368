import QtQuick
import Brelic.Screens.Home

// Home before the first state: the header alone (0 rolls) and the action bar.
HomeView {
    property int settleMs: 2200
    userName: "Maya Rao"
    isLoading: true
    rolls: RollListModel {}
}
