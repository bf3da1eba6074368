import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Home

// The weekday and roll count, the title and the person's avatar, over the drawn rule.
Item {
    id: root
    property string name
    property string photoUrl
    property int rollCount: 0
    signal openProfile()

    implicitWidth: 342
    implicitHeight: column.height

    Column {
        id: column
        width: root.width

        Item { width: 1; height: 16 }
        Item {
            width: parent.width
            height: Math.max(titleBlock.height, avatarRise.height)

            Entrance {
                id: titleBlock
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                width: parent.width - avatarRise.width - 8
                height: titleColumn.height
                delay: 0
                distance: 18
                Column {
                    id: titleColumn
                    width: parent.width
                    spacing: 6
                    Readout {
                        objectName: "readout"
                        width: parent.width
                        // Computed afresh whenever the header is (re)built.
                        text: HomeTexts.headerReadout(root.rollCount)
                        color: Theme.gold
                    }
                    QuorText {
                        objectName: "title"
                        width: parent.width
                        text: qsTr("Your rolls")
                        style: Fonts.style("CormorantGaramond-SemiBold", 44, 46, -0.4)
                        color: Theme.ivory
                    }
                }
            }
            Entrance {
                id: avatarRise
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: 44
                height: 44
                delay: 0.12
                distance: 18
                ButtonBase {
                    objectName: "avatarButton"
                    width: 44
                    height: 44
                    hitKind: HitShape.Circle
                    accessibleName: root.name
                    onClicked: root.openProfile()
                    PlainPressStyle {
                        anchors.fill: parent
                        pressed: parent.down
                        UserAvatar {
                            objectName: "avatar"
                            name: root.name
                            photoUrl: root.photoUrl
                            size: 44
                            borderColor: Theme.withOpacity(Theme.gold, 0.6)
                        }
                    }
                }
            }
        }
        Item { width: 1; height: 18 }
        DrawnHairline { width: parent.width }
        Item { width: 1; height: 4 }
    }
}
