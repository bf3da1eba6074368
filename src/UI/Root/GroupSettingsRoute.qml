import QtQuick
import Brelic.Shell
import Brelic.Screens.Roll

// A roll's settings as a pushed route shows it. The shell makes it by its address when the
// route is pushed, so a start reads none of its files.
GroupSettingsScreen {
    id: route
    required property AppNavigator nav
    required property int routeIndex
    required property string routePayload
    objectName: "groupSettingsScreen"
    groupId: route.routePayload
    onBack: route.nav.popFrom(route.routeIndex)
    onOpenMembers: (groupId) => route.nav.openMembers(groupId)
    onLeftGroup: route.nav.leftGroup()
}
