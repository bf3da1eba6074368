import QtQuick
import Brelic.Theme
import Brelic.Components

PageFrame {
    title: "TEXT FIELD FOCUSED, FILLED"
    spacing: 8

    Caption { text: "focused, with text: gold chip, text shown, no prompt" }
    QuorTextField {
        id: focusedField
        width: parent.width; label: "Roll name"; text: "Ski trip 2026"; placeholder: "Name your roll"
    }
    Caption { text: "multi-line, not focused, supporting text (focused: FocusedMultiLinePage)" }
    QuorTextField {
        width: parent.width; label: "Description"; singleLine: false; minLines: 3; maxLines: 5
        text: "Three days of snow"; supportingText: "Shown to everyone in the roll."
    }

    // Focus needs the page to be in its window first.
    Timer { interval: 50; running: true; onTriggered: focusedField.forceInputFocus() }
}
