import QtQuick
import Brelic.Shell
import Brelic.Screens.Members

// A roll's members as a pushed route shows it. The shell makes it by its address when the
// route is pushed, so a start reads none of its files.
MembersScreen {
    id: route
    required property AppNavigator nav
    required property int routeIndex
    required property string routePayload
    objectName: "membersScreen"
    groupId: route.routePayload
    onBack: route.nav.popFrom(route.routeIndex)
}
