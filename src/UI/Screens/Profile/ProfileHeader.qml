import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Profile

// Avatar with its camera badge, the photo link, the name with its pencil, the
// e-mail and the membership date.
Column {
    id: header
    required property profileUiState profile

    signal pickPhoto()
    signal editName()

    Item { width: 1; height: 28 }

    Item {
        objectName: "avatarButton"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 112
        height: 112
        Accessible.role: Accessible.Button
        Accessible.name: "Change profile photo"

        PlainPressStyle {
            anchors.fill: parent
            pressed: avatarTap.pressed && avatarTap.containsPress
            UserAvatar {
                name: header.profile.name
                seed: header.profile.uid
                photoUrl: header.profile.photoUrl
                size: 112
                borderColor: Theme.gold
            }
            Rectangle {
                x: 112 - width + 2
                y: 112 - height + 2
                width: 34
                height: 34
                radius: 17
                color: Theme.gold
                border.color: Theme.ink
                border.width: 3
                SystemSymbol {
                    anchors.centerIn: parent
                    name: "camera.fill"
                    size: 13
                    color: Theme.onGold
                }
            }
        }
        MouseArea {
            id: avatarTap
            anchors.fill: parent
            onClicked: header.pickPhoto()
        }
    }

    Item { width: 1; height: 10 }

    Item {
        objectName: "photoLink"
        anchors.horizontalCenter: parent.horizontalCenter
        width: photoLinkText.implicitWidth + 24
        height: Math.max(40, photoLinkText.implicitHeight)
        PlainPressStyle {
            anchors.fill: parent
            pressed: linkTap.pressed && linkTap.containsPress
            QuorText {
                id: photoLinkText
                objectName: "photoLinkText"
                x: 12
                width: implicitWidth
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: header.profile.photoLinkText
                style: Fonts.style("Manrope-Regular", 13, 18, 0)
                color: Theme.gold
            }
        }
        MouseArea {
            id: linkTap
            anchors.fill: parent
            onClicked: header.pickPhoto()
        }
    }

    Item { width: 1; height: 4 }

    Item {
        objectName: "nameButton"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(header.width - 40, nameRow.implicitWidth)
        height: nameRow.implicitHeight
        PlainPressStyle {
            anchors.fill: parent
            pressed: nameTap.pressed && nameTap.containsPress
            Row {
                id: nameRow
                spacing: 6
                QuorText {
                    objectName: "nameText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, header.width - 40 - 6 - pencil.width)
                    elide: Text.ElideRight
                    text: header.profile.name
                    style: Fonts.style("CormorantGaramond-SemiBold", 30, 32, -0.2)
                    color: Theme.ivory
                }
                SystemSymbol {
                    id: pencil
                    anchors.verticalCenter: parent.verticalCenter
                    name: "pencil"
                    size: 15
                    color: Theme.ivoryMuted
                }
            }
        }
        MouseArea {
            id: nameTap
            anchors.fill: parent
            onClicked: header.editName()
        }
    }

    QuorText {
        objectName: "emailText"
        visible: header.profile.email.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        text: header.profile.email
        style: Fonts.style("Manrope-Regular", 14, 20, 0)
        color: Theme.ivoryMuted
    }

    Item {
        visible: header.profile.memberSinceText.length > 0
        width: 1
        height: 6
    }
    Readout {
        objectName: "memberSince"
        visible: header.profile.memberSinceText.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        text: header.profile.memberSinceText
        color: Theme.gold
        alignment: Text.AlignHCenter
    }

    Item { width: 1; height: 28 }
}
