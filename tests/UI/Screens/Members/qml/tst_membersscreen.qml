import QtQuick
import QtTest
import Brelic.Shell
import Brelic.Screens.Members
import Brelic.TestFixture

Item {
    id: window
    width: 390
    height: 844

    Overlays { id: appOverlays }

    Component {
        id: screenComponent
        MembersScreen {
            width: window.width
            height: window.height
            overlays: appOverlays
        }
    }

    OverlayHost {
        id: host
        anchors.fill: parent
        z: 10
        overlays: appOverlays
    }

    TestCase {
        name: "MembersScreen"
        when: windowShown

        function open(gid) {
            appOverlays.closeDialog()
            return createTemporaryObject(screenComponent, window, { groupId: gid })
        }
        function row(screen, uid) { return findChild(screen, "memberRow_" + uid) }
        function menuVisible(screen, uid) { return findChild(row(screen, uid), "menuButton").visible }
        function rowCount(screen) { return findChild(screen, "memberList").count }

        function test_adminSeesMenusOnOthersOnly() {
            const roll = Fixture.myRoll("Ski Trip")
            const ben = Fixture.join("Ben", roll.code)
            const cleo = Fixture.join("Cleo", roll.code)
            Fixture.setPhotoCount(roll.id, cleo, 1)
            const screen = open(roll.id)
            tryCompare(findChild(screen, "memberList"), "count", 3, 20000)
            tryVerify(function() { return row(screen, ben) !== null && row(screen, Fixture.myUid) !== null }, 10000)

            compare(findChild(row(screen, Fixture.myUid), "memberName").text, "Maya (you)")
            compare(findChild(row(screen, Fixture.myUid), "adminBadge").visible, true)
            compare(findChild(row(screen, ben), "adminBadge").visible, false)
            compare(findChild(row(screen, cleo), "photoCount").text, "1 photo")
            compare(findChild(row(screen, ben), "photoCount").text, "0 photos")
            compare(menuVisible(screen, Fixture.myUid), false)
            compare(menuVisible(screen, ben), true)
            compare(findChild(row(screen, ben), "menuButton").accessibleName, "Manage Ben")

            const block = findChild(screen, "inviteBlock")
            compare(block.visible, true)
            compare(findChild(screen, "inviteButton").text, "Invite friends · " + roll.code)
            mouseClick(findChild(screen, "inviteButton"))
            verify(Fixture.lastShared.indexOf("\"Ski Trip\"") >= 0)
        }

        function test_memberSeesNoMenus() {
            const roll = Fixture.rollOf("Dana", "Dana's roll")
            const eve = Fixture.join("Eve", roll.code)
            Fixture.joinMe(roll.code)
            const screen = open(roll.id)
            tryCompare(findChild(screen, "memberList"), "count", 3, 20000)
            tryVerify(function() { return row(screen, eve) !== null }, 10000)
            compare(menuVisible(screen, eve), false)
            compare(menuVisible(screen, Fixture.myUid), false)
        }

        function test_removalIsConfirmed() {
            const roll = Fixture.myRoll("Removals")
            const ben = Fixture.join("Ben", roll.code)
            const screen = open(roll.id)
            tryVerify(function() { return row(screen, ben) !== null }, 20000)

            function askToRemove() {
                mouseClick(findChild(row(screen, ben), "menuButton"))
                const item = findChild(row(screen, ben), "removeItem")
                tryCompare(item, "visible", true)
                mouseClick(item)
                compare(appOverlays.hasDialog, true)
                compare(appOverlays.dialogTitle, "Remove Ben?")
                compare(appOverlays.dialogMessage,
                        "They'll lose access to this roll's photos. Photos they already uploaded stay in the roll.")
            }
            askToRemove()
            appOverlays.performDismiss()
            compare(appOverlays.hasDialog, false)
            compare(Fixture.memberCount(roll.id), 2)

            askToRemove()
            appOverlays.performConfirm()
            compare(appOverlays.hasDialog, false)
            tryCompare(findChild(screen, "memberList"), "count", 1, 20000)
            compare(Fixture.memberCount(roll.id), 1)
        }
    }
}
