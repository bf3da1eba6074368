import QtQuick
import Brelic.Theme
import Brelic.Components

// A one-point gold rule fading out towards both ends.
Rectangle {
    implicitWidth: 320
    implicitHeight: 1
    height: 1
    gradient: HairlineBrush {}
}
