import QtQuick
import Brelic.Theme

// A divider line with 8 points above and below.
Item {
    implicitWidth: 390
    implicitHeight: 17
    Rectangle {
        y: 8
        width: parent.width
        height: 1
        color: Theme.outlineVariant
    }
}
