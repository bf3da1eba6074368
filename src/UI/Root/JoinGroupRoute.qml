import QtQuick
import Brelic.Shell
import Brelic.Screens.Rolls

// The join screen as a pushed route shows it. The shell makes it by its address when the
// route is pushed, so a start reads none of its files.
JoinGroupScreen {
    required property AppNavigator nav
    required property int routeIndex
    required property string routePayload
    objectName: "joinGroupScreen"
    initialCode: routePayload
    onBack: nav.popFrom(routeIndex)
    onJoined: (groupId) => nav.joined(groupId)
}
