import QtQuick
import Brelic.Theme

// A small grey note naming the state shown below it.
Text {
    textFormat: Text.PlainText
    font: Fonts.font("JetBrainsMono-Medium", 9, 0.6)
    color: Theme.muted
}
