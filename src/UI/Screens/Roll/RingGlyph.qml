import QtQuick
import Brelic.Theme
import Brelic.Components

// The round glyph of the bottom bar's side buttons: a dark disc, a faint ivory
// ring and the symbol. Draws no button of its own.
Item {
    id: root
    property string icon

    implicitWidth: 48
    implicitHeight: 48
    width: 48
    height: 48

    ContinuousShape {
        anchors.fill: parent
        circle: true
        fillColor: Theme.withOpacity(Theme.ink, 0.6)
        strokeColor: Theme.withOpacity(Theme.ivory, 0.2)
        strokeWidth: 1
    }
    SystemSymbol {
        objectName: "glyph"
        anchors.centerIn: parent
        name: root.icon
        size: 17
        color: Theme.ivory
    }
}
