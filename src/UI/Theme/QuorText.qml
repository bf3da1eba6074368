import QtQuick
import Brelic.Theme

// A text set in a QuorTextStyle and a colour. The extra space between lines is
// max(0, lineHeight - the face's natural line height); a one-line text keeps its
// natural height. User text is always plain.
Text {
    id: root

    // A QuorTextStyle (Fonts.style(...)) or any object with face, size, lineHeight, tracking.
    property var style: null

    readonly property real naturalLineHeight: style ? Fonts.naturalLineHeight(style.face, style.size) : 0
    readonly property real extraLineSpacing: style ? Fonts.lineSpacing(style.face, style.size, style.lineHeight) : 0
    readonly property bool spaced: extraLineSpacing > 0 && lineCount > 1

    textFormat: Text.PlainText
    font: style ? Fonts.font(style.face, style.size, style.tracking) : Qt.application.font
    lineHeightMode: spaced ? Text.FixedHeight : Text.ProportionalHeight
    lineHeight: spaced ? naturalLineHeight + extraLineSpacing : 1.0
}
