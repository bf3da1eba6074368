import QtQuick
import Brelic.Theme

// A text set in a QuorTextStyle and a colour. The extra space between lines is
// max(0, lineHeight - the face's natural line height); a one-line text keeps its
// natural height. User text is always plain.
Text {
    id: root

    // Built with Fonts.style(face, size, lineHeight, tracking); size 0 is no style.
    property quorTextStyle style
    readonly property bool styled: style.size > 0

    readonly property real naturalLineHeight: styled ? Fonts.naturalLineHeight(style.face, style.size) : 0
    readonly property real extraLineSpacing: styled ? Fonts.lineSpacing(style.face, style.size, style.lineHeight) : 0
    // Decided once the layout has settled: a relayout (the new line height's
    // own) reports passing line counts, and following them at once would flip
    // the spacing back and forth. A timer of the text's own, not Qt.callLater,
    // which in Qt 6.4 may still call into a text destroyed meanwhile.
    property bool spaced: false
    Timer {
        id: settle
        interval: 0
        onTriggered: root.spaced = root.extraLineSpacing > 0 && root.lineCount > 1
    }
    // Only a style with extra spacing has anything to decide; the others stay unspaced.
    onLineCountChanged: if (extraLineSpacing > 0) settle.restart()
    onExtraLineSpacingChanged: settle.restart()

    textFormat: Text.PlainText
    font: styled ? Fonts.font(style.face, style.size, style.tracking) : Fonts.defaultFont
    lineHeightMode: spaced ? Text.FixedHeight : Text.ProportionalHeight
    lineHeight: spaced ? naturalLineHeight + extraLineSpacing : 1.0
}
