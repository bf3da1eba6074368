import QtQuick
import Brelic.Theme
import Brelic.Components

// One focused field per window: this page holds the focused empty state; the
// focused filled state is on FocusedFilledFieldPage.
PageFrame {
    title: "TEXT FIELD FOCUSED, EMPTY"
    spacing: 8

    Caption { text: "focused, empty: gold chip, placeholder, 2 pt border" }
    QuorTextField {
        id: focusedField
        width: parent.width; label: "Email"; placeholder: "you@example.com"; keyboard: "emailAddress"
    }
    Caption { text: "same field not focused, for comparison" }
    QuorTextField { width: parent.width; label: "Email"; placeholder: "you@example.com" }
    Caption { text: "label without placeholder, not focused" }
    QuorTextField { width: parent.width; label: "Roll name" }

    // Focus needs the page to be in its window first.
    Timer { interval: 50; running: true; onTriggered: focusedField.forceInputFocus() }
}
