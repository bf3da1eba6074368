import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Roll

// A running bulk save or delete: what it does, and how far it got.
Item {
    id: root
    // 0 saving, 1 deleting
    property int action: 0
    property int done: 0
    property int total: 0
    readonly property string text: RollTexts.bulkText(action, done, total)
    readonly property real fraction: RollTexts.bulkFraction(done, total)

    implicitWidth: 350
    implicitHeight: 8 + column.implicitHeight + 8

    Column {
        id: column
        y: 8
        width: root.width
        spacing: 8
        Readout {
            objectName: "progressText"
            width: parent.width
            text: root.text
            color: Theme.ivoryMuted
        }
        GoldBar {
            objectName: "progressBar"
            width: parent.width
            fraction: root.fraction
        }
    }
}
