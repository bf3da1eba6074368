import QtQuick
import QtQuick.Controls.Basic as Controls
import Brelic.Theme
import Brelic.Components
import Brelic.Shell

// One member: avatar, name (with " (you)"), the admin badge, the photo count,
// and for an admin looking at someone else, the menu to remove them.
Item {
    id: row
    property string uid
    property string name
    property string displayName
    property string photoUrl
    property bool isAdmin: false
    property string photoCountText
    property bool canManage: false

    signal removeRequested()

    implicitWidth: 390
    implicitHeight: Math.max(44, texts.implicitHeight, canManage ? 48 : 0) + 20

    UserAvatar {
        id: avatar
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        name: row.name
        photoUrl: row.photoUrl
        size: 44
        seed: row.uid
    }

    Column {
        id: texts
        x: avatar.x + avatar.width + 14
        width: row.width - x - 16 - (menuButton.visible ? menuButton.width : 0)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Row {
            spacing: 8
            width: parent.width
            QuorText {
                objectName: "memberName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 8 : 0))
                elide: Text.ElideRight
                text: row.displayName
                style: Fonts.style("Manrope-SemiBold", 16, 22, 0)
                color: Theme.ivory
            }
            Item {
                id: badge
                objectName: "adminBadge"
                visible: row.isAdmin
                anchors.verticalCenter: parent.verticalCenter
                width: badgeText.implicitWidth + 14
                height: badgeText.implicitHeight + 4
                ContinuousShape {
                    anchors.fill: parent
                    radius: 6
                    fillColor: Theme.goldDeep
                }
                QuorText {
                    id: badgeText
                    anchors.centerIn: parent
                    text: "Admin"
                    style: Fonts.style("JetBrainsMono-Medium", 10, 12, 0.9)
                    color: Theme.ivory
                }
            }
        }
        QuorText {
            objectName: "photoCount"
            text: row.photoCountText
            style: Fonts.style("Manrope-Regular", 14, 20, 0)
            color: Theme.ivoryMuted
        }
    }

    IconButton {
        id: menuButton
        objectName: "menuButton"
        visible: row.canManage
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        icon: "ellipsis"
        tint: Theme.ivory
        size: 19 / 0.8
        label: "Manage " + row.name
        action: function() { menu.open() }
    }

    // The menu's one item, under the button. A press elsewhere (any button)
    // or a back press closes it and does nothing else.
    Controls.Popup {
        id: menu
        objectName: "menu"
        x: menuButton.x + menuButton.width - width
        y: menuButton.y + menuButton.height
        padding: 4
        modal: true
        dim: false
        closePolicy: Controls.Popup.CloseOnReleaseOutside
        onOpened: FrontLayers.add(menu)
        onClosed: FrontLayers.remove(menu)
        background: ContinuousShape {
            radius: 12
            fillColor: Theme.raised
            strokeColor: Theme.outlineVariant
            strokeWidth: 1
        }
        contentItem: TextButton {
            objectName: "removeItem"
            text: "Remove from roll"
            color: Theme.errorColor
            style: Fonts.style("Manrope-SemiBold", 16, 22, 0)
            action: function() {
                menu.close()
                row.removeRequested()
            }
        }
    }
}
