import QtQuick
import Qt.labs.qmlmodels
import Brelic.Theme
import Brelic.Shell
import Brelic.Screens.Home
import Brelic.Screens.Activity
import Brelic.Screens.Profile
import Brelic.Screens.Rolls
import Brelic.Screens.Roll
import Brelic.Screens.Members

// The signed-in shell: the selected tab's screen over the tab bar, and the
// pushed routes above it. It owns the navigation state and wires every
// screen's callbacks to it; a new shell starts on the home tab with nothing pushed.
Item {
    id: shell
    objectName: "mainShell"
    required property RootViewModel root
    required property Overlays overlays
    readonly property AppNavigator navigator: nav

    AppNavigator { id: nav }
    // The pending-link hooks run once the shell is shown, then on every change.
    Component.onCompleted: nav.root = shell.root

    // Back from keys or the mouse; `covered` when a dialog, cover or sheet is up.
    function back(covered) { return nav.back(covered) }

    Rectangle { anchors.fill: parent; color: Theme.ink }

    Item {
        id: tabRoot
        objectName: "tabRoot"
        anchors.fill: parent
        visible: nav.depth === 0

        // A new screen (and view model) for every tab switch; the two list
        // tabs are distinct screens.
        Loader {
            id: tabContent
            objectName: "tabContent"
            anchors { left: parent.left; right: parent.right; top: parent.top; bottom: tabBar.top }
            sourceComponent: [homeTab, cameraTab, activityTab, profileTab][nav.tab]
        }
        QuorTabBar {
            id: tabBar
            objectName: "tabBar"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            selected: nav.tab
            onTabTapped: (tab) => nav.selectTab(tab)
        }
    }

    // The tabs, in the tab bar's order.
    component HomeTab: HomeScreen {
        overlays: shell.overlays
        onOpenGroup: (groupId) => nav.openGroup(groupId)
        onCreateGroup: nav.openCreateGroup()
        onJoinGroup: nav.openJoinGroup("")
        onOpenProfile: nav.selectProfile()
    }
    Component {
        id: homeTab
        HomeTab { objectName: "homeTabScreen"; cameraFirst: false }
    }
    Component {
        id: cameraTab
        HomeTab { objectName: "cameraTabScreen"; cameraFirst: true }
    }
    Component {
        id: activityTab
        ActivityScreen {
            objectName: "activityTabScreen"
            overlays: shell.overlays
            onOpenGroup: (groupId) => nav.openGroup(groupId)
        }
    }
    Component {
        id: profileTab
        ProfileScreen {
            objectName: "profileTabScreen"
            overlays: shell.overlays
            onSignedOut: nav.signedOut()
        }
    }

    // One pushed route over the ones below, sliding in; only the top one is
    // drawn. Its screen fills it.
    component RouteFrame: Item {
        id: frame
        required property int index
        required property string payload
        readonly property bool isTop: index === nav.depth - 1
        objectName: "route_" + index
        width: shell.width
        height: shell.height
        visible: isTop || slide.running
        Component.onCompleted: slide.start()
        NumberAnimation {
            id: slide
            target: frame; property: "x"
            from: shell.width * 0.3; to: 0
            duration: 250; easing.type: Easing.OutCubic
        }

        Rectangle { anchors.fill: parent; color: Theme.ink }
    }

    // The pushed routes: each route kind with its screen and what it passes it.
    Repeater {
        model: nav.path
        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: "joinGroup"
                RouteFrame {
                    id: joinRoute
                    JoinGroupScreen {
                        objectName: "joinGroupScreen"
                        anchors.fill: parent
                        overlays: shell.overlays
                        initialCode: joinRoute.payload
                        onBack: nav.popFrom(joinRoute.index)
                        onJoined: (groupId) => nav.joined(groupId)
                    }
                }
            }
            DelegateChoice {
                roleValue: "group"
                RouteFrame {
                    id: rollRoute
                    GroupScreen {
                        objectName: "groupScreen"
                        anchors.fill: parent
                        overlays: shell.overlays
                        groupId: rollRoute.payload
                        onBack: nav.popFrom(rollRoute.index)
                        onOpenSettings: (groupId) => nav.openGroupSettings(groupId)
                        onOpenMembers: (groupId) => nav.openMembers(groupId)
                    }
                }
            }
            DelegateChoice {
                roleValue: "groupSettings"
                RouteFrame {
                    id: settingsRoute
                    GroupSettingsScreen {
                        objectName: "groupSettingsScreen"
                        anchors.fill: parent
                        overlays: shell.overlays
                        groupId: settingsRoute.payload
                        onBack: nav.popFrom(settingsRoute.index)
                        onOpenMembers: (groupId) => nav.openMembers(groupId)
                        onLeftGroup: nav.leftGroup()
                    }
                }
            }
            DelegateChoice {
                roleValue: "members"
                RouteFrame {
                    id: membersRoute
                    MembersScreen {
                        objectName: "membersScreen"
                        anchors.fill: parent
                        overlays: shell.overlays
                        groupId: membersRoute.payload
                        onBack: nav.popFrom(membersRoute.index)
                    }
                }
            }
            DelegateChoice {
                roleValue: "createGroup"
                RouteFrame {
                    id: createRoute
                    CreateGroupScreen {
                        objectName: "createGroupScreen"
                        anchors.fill: parent
                        overlays: shell.overlays
                        onBack: nav.popFrom(createRoute.index)
                        onGroupReady: (groupId) => nav.groupReady(groupId)
                    }
                }
            }
        }
    }
}
