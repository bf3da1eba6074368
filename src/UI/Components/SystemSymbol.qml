import QtQuick
import Brelic.Components

// A platform symbol by name, drawn from the ligature font. An unknown name draws nothing.
Text {
    property string name
    property real size: 17

    text: SystemSymbols.ligature(name)
    textFormat: Text.PlainText
    font.family: SystemSymbols.fontFamily
    font.pixelSize: Math.max(1, Math.round(size))
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
