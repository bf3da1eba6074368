import QtQuick
import Brelic.Shell
import Brelic.Screens.Roll

// The roll as a pushed route shows it. The shell makes it by its address when the
// route is pushed, so a start reads none of its files.
GroupScreen {
    required property AppNavigator nav
    required property int routeIndex
    required property string routePayload
    objectName: "groupScreen"
    groupId: routePayload
    onBack: nav.popFrom(routeIndex)
    onOpenSettings: (groupId) => nav.openGroupSettings(groupId)
    onOpenMembers: (groupId) => nav.openMembers(groupId)
}
