import QtQuick
import Brelic.Theme
import Brelic.Components

PageFrame {
    title: "MULTI-LINE FIELD FOCUSED"
    spacing: 8

    Caption { text: "focused, 3 lines of 2 to 5, 16/24, supporting text" }
    QuorTextField {
        id: focusedField
        width: parent.width; label: "Description"; singleLine: false; minLines: 2; maxLines: 5
        text: "Three days of snow\nand one of sun\non the pass"
        supportingText: "Shown to everyone in the roll."
    }

    // Focus needs the page to be in its window first.
    Timer { interval: 50; running: true; onTriggered: focusedField.forceInputFocus() }
}
