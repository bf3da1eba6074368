import QtQuick
import QtQuick.Layouts
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Camera

// Close on the left; grid, self-timer and flash on the right.
Item {
    id: bar
    required property CameraContentModel model
    signal close()

    implicitHeight: 48

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 0

        IconButton {
            objectName: "closeButton"
            icon: "xmark"
            tint: Theme.ivory
            size: 24
            label: "Close"
            onClicked: bar.close()
        }
        Item { Layout.fillWidth: true; height: 1 }
        IconButton {
            objectName: "gridButton"
            icon: "grid"
            size: 24
            tint: bar.model.showGrid ? Theme.gold : Theme.ivory
            label: bar.model.gridLabel
            onClicked: bar.model.toggleGrid()
        }
        ButtonBase {
            id: timer
            objectName: "timerButton"
            implicitWidth: 48
            implicitHeight: 48
            accessibleName: "Self-timer"
            hitKind: HitShape.Circle
            onClicked: bar.model.cycleTimer()
            RippleButtonStyle {
                anchors.fill: parent
                pressed: timer.down
                color: Theme.ivory
                SystemSymbol {
                    objectName: "timerGlyph"
                    anchors.centerIn: parent
                    visible: bar.model.timerSeconds === 0
                    name: "timer"
                    size: 19
                    font.weight: Font.DemiBold
                    color: Theme.ivory
                }
                Readout {
                    objectName: "timerReadout"
                    anchors.centerIn: parent
                    visible: bar.model.timerSeconds !== 0
                    text: bar.model.timerText
                    color: Theme.gold
                }
            }
        }
        IconButton {
            objectName: "flashButton"
            icon: bar.model.flashSymbol
            size: 24
            tint: bar.model.flashMode === 0 ? Theme.ivory : Theme.gold
            label: "Flash"
            onClicked: bar.model.cycleFlash()
        }
    }
}
