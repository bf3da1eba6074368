import QtQuick
import Qt.labs.qmlmodels
import Brelic.Theme
import Brelic.Components
import Brelic.Shell
import Brelic.Screens.Home
import Brelic.Screens.Activity
import Brelic.Screens.Profile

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
    // drawn. Its screen fills it, made by its address as the route is pushed
    // (a start reads none of the routes' files) with what the route passes it.
    component RouteFrame: Item {
        id: frame
        required property int index
        required property string payload
        property url screen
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

        // A roll's screen may be one made ahead: it only needs its roll.
        property bool madeAhead: false
        property Item ahead: null
        Component.onDestruction: if (ahead) ahead.destroy()

        Rectangle { anchors.fill: parent; color: Theme.ink }
        Loader {
            id: screenLoader
            anchors.fill: parent
            Component.onCompleted: {
                frame.ahead = frame.madeAhead ? rollAhead.take() : null
                if (frame.ahead) {
                    frame.ahead.routeIndex = frame.index
                    frame.ahead.routePayload = frame.payload
                    frame.ahead.objectName = "groupScreen"
                    frame.ahead.parent = screenLoader
                    frame.ahead.anchors.fill = screenLoader
                } else {
                    screenLoader.setSource(frame.screen, {
                        nav: nav, routeIndex: frame.index, routePayload: frame.payload, overlays: shell.overlays
                    })
                }
            }
        }
    }

    // The pushed routes: each route kind with its screen.
    Repeater {
        model: nav.path
        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice { roleValue: "joinGroup"; RouteFrame { screen: Qt.resolvedUrl("JoinGroupRoute.qml") } }
            DelegateChoice {
                roleValue: "group"
                RouteFrame { screen: Qt.resolvedUrl("GroupRoute.qml"); madeAhead: true }
            }
            DelegateChoice {
                roleValue: "groupSettings"
                RouteFrame { screen: Qt.resolvedUrl("GroupSettingsRoute.qml") }
            }
            DelegateChoice { roleValue: "members"; RouteFrame { screen: Qt.resolvedUrl("MembersRoute.qml") } }
            DelegateChoice { roleValue: "createGroup"; RouteFrame { screen: Qt.resolvedUrl("CreateGroupRoute.qml") } }
        }
    }

    // Once the home has come in, the routes' screens are compiled off the GUI
    // thread and kept, and the fonts opened, so the first push of each does
    // not pay for them then.
    property var warmedRoutes: []
    Timer {
        interval: 1500
        running: true
        onTriggered: {
            const names = ["GroupRoute.qml", "GroupSettingsRoute.qml", "MembersRoute.qml", "CreateGroupRoute.qml",
                           "JoinGroupRoute.qml"]
            shell.warmedRoutes = names.map((name) => Qt.createComponent(Qt.resolvedUrl(name), Component.Asynchronous))
            Fonts.warmFaces([SystemSymbols.fontFamily])
            rollAhead.make()
        }
    }

    // Opening a roll is the most common tap: one roll screen is kept made on
    // the tabs and handed its roll when the tap comes.
    readonly property Item spareRoll: rollAhead.made
    MadeAhead {
        id: rollAhead
        source: Qt.resolvedUrl("GroupRoute.qml")
        properties: ({ objectName: "spareGroupScreen", nav: nav, routeIndex: -1, routePayload: "", overlays: shell.overlays })
        active: nav.depth === 0 && shell.warmedRoutes.length > 0
    }
}
