import QtQuick
import Brelic.Shell
import Brelic.Screens.Rolls

// The new-roll screen as a pushed route shows it. The shell makes it by its address when the
// route is pushed, so a start reads none of its files.
CreateGroupScreen {
    id: route
    required property AppNavigator nav
    required property int routeIndex
    required property string routePayload
    objectName: "createGroupScreen"
    onBack: route.nav.popFrom(route.routeIndex)
    onGroupReady: (groupId) => route.nav.groupReady(groupId)
}
