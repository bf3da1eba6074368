import QtQuick
import Brelic.Shell
import Brelic.Screens.Roll

// The roll as a pushed route shows it. The shell makes it by its address when the
// route is pushed, so a start reads none of its files.
GroupScreen {
    id: route
    required property AppNavigator nav
    required property int routeIndex
    required property string routePayload
    objectName: "groupScreen"
    groupId: route.routePayload
    onBack: route.nav.popFrom(route.routeIndex)
    onOpenSettings: (groupId) => route.nav.openGroupSettings(groupId)
    onOpenMembers: (groupId) => route.nav.openMembers(groupId)
}
