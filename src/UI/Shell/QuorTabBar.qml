import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Shell

// The signed-in shell's bottom bar: a gold hairline over one equal-width
// button per tab. It keeps no state: `selected` comes from the navigator and a
// tap asks for its tab through `tabTapped`.
Rectangle {
    id: bar
    property int selected: 0 // a Tabs.Tab value
    property real bottomInset: 0
    signal tabTapped(int tab)


    color: Theme.ink
    implicitWidth: 390
    implicitHeight: 1 + row.height + bottomInset

    HairlineRule {
        id: rule
        width: parent.width
    }

    Row {
        id: row
        y: 1
        width: parent.width
        height: 12 + 32 + 4 + 14 + 16

        Repeater {
            model: Tabs.count
            delegate: ButtonBase {
                id: button
                required property int index
                readonly property string title: Tabs.titleOf(index)
                readonly property bool isSelected: bar.selected === index
                objectName: "tab_" + title
                width: row.width / Tabs.count
                height: row.height
                accessibleName: title
                Accessible.selected: isSelected
                onClicked: bar.tabTapped(index)

                PlainPressStyle {
                    anchors.fill: parent
                    pressed: button.down
                    Column {
                        y: 12
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 4
                        Rectangle {
                            objectName: "badge"
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 64
                            height: 32
                            radius: 16
                            color: Theme.withOpacity(Theme.gold, button.isSelected ? 0.12 : 0)
                            SystemSymbol {
                                anchors.centerIn: parent
                                name: Tabs.iconOf(button.index)
                                size: 20
                                font.weight: Font.DemiBold
                                color: button.isSelected ? Theme.gold : Theme.muted
                            }
                        }
                        QuorText {
                            objectName: "title"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: button.title.toUpperCase()
                            style: Fonts.style("JetBrainsMono-Medium", 11, 14, 1)
                            color: button.isSelected ? Theme.gold : Theme.muted
                        }
                    }
                }
            }
        }
    }
}
