import QtQuick
import Brelic.Theme
import Brelic.Shell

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
        Connections {
            target: tabContent.item
            ignoreUnknownSignals: true
            function onOpenGroup(groupId) { nav.openGroup(groupId) }
            function onCreateGroup() { nav.openCreateGroup() }
            function onJoinGroup() { nav.openJoinGroup("") }
            function onOpenProfile() { nav.selectProfile() }
            function onSignedOut() { nav.signedOut() }
        }
        QuorTabBar {
            id: tabBar
            objectName: "tabBar"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            selected: nav.tab
            onTabTapped: (tab) => nav.selectTab(tab)
        }
    }

    Component {
        id: homeTab
        ScreenLoader {
            objectName: "homeTabScreen"
            url: "qrc:/Brelic/Screens/Home/HomeScreen.qml"
            properties: ({ overlays: shell.overlays, cameraFirst: false })
        }
    }
    Component {
        id: cameraTab
        ScreenLoader {
            objectName: "cameraTabScreen"
            url: "qrc:/Brelic/Screens/Home/HomeScreen.qml"
            properties: ({ overlays: shell.overlays, cameraFirst: true })
        }
    }
    Component {
        id: activityTab
        ScreenLoader {
            objectName: "activityTabScreen"
            url: "qrc:/Brelic/Screens/Activity/ActivityScreen.qml"
            properties: ({ overlays: shell.overlays })
        }
    }
    Component {
        id: profileTab
        ScreenLoader {
            objectName: "profileTabScreen"
            url: "qrc:/Brelic/Screens/Profile/ProfileScreen.qml"
            properties: ({ overlays: shell.overlays })
        }
    }

    // The pushed routes, each over the ones below; only the top one is drawn.
    // In Route kind order: join, roll, roll settings, members, new roll.
    readonly property var routeScreens: [
        "qrc:/Brelic/Screens/Rolls/JoinGroupScreen.qml",
        "qrc:/Brelic/Screens/Roll/GroupScreen.qml",
        "qrc:/Brelic/Screens/Roll/GroupSettingsScreen.qml",
        "qrc:/Brelic/Screens/Members/MembersScreen.qml",
        "qrc:/Brelic/Screens/Rolls/CreateGroupScreen.qml"
    ]
    function routeProperties(kind, payload) {
        switch (kind) {
        case 0: return { overlays: shell.overlays, initialCode: payload }
        case 4: return { overlays: shell.overlays }
        default: return { overlays: shell.overlays, groupId: payload }
        }
    }

    Repeater {
        model: nav.path
        delegate: Item {
            id: routeItem
            required property int index
            required property int kind
            required property string payload
            readonly property bool isTop: index === nav.depth - 1
            objectName: "route_" + index
            width: shell.width
            height: shell.height
            visible: isTop || slide.running
            Component.onCompleted: slide.start()
            NumberAnimation {
                id: slide
                target: routeItem; property: "x"
                from: shell.width * 0.3; to: 0
                duration: 250; easing.type: Easing.OutCubic
            }

            Rectangle { anchors.fill: parent; color: Theme.ink }
            ScreenLoader {
                id: routeScreen
                anchors.fill: parent
                url: shell.routeScreens[routeItem.kind]
                properties: shell.routeProperties(routeItem.kind, routeItem.payload)
            }
            Connections {
                target: routeScreen
                ignoreUnknownSignals: true
                function onBack() { nav.popFrom(routeItem.index) }
                function onJoined(groupId) { nav.joined(groupId) }
                function onOpenSettings(groupId) { nav.openGroupSettings(groupId) }
                function onOpenMembers(groupId) { nav.openMembers(groupId) }
                function onLeftGroup() { nav.leftGroup() }
                function onGroupReady(groupId) { nav.groupReady(groupId) }
            }
        }
    }
}
