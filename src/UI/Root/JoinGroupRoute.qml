import QtQuick
import Brelic.Shell
import Brelic.Screens.Rolls

// The join screen as a pushed route shows it. The shell makes it by its address when the
// route is pushed, so a start reads none of its files.
JoinGroupScreen {
    id: route
    required property AppNavigator nav
    required property int routeIndex
    required property string routePayload
    objectName: "joinGroupScreen"
    initialCode: route.routePayload
    onBack: route.nav.popFrom(route.routeIndex)
    onJoined: (groupId) => route.nav.joined(groupId)
}
