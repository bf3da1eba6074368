import QtQuick
import Brelic.Theme
import Brelic.Components

PageFrame {
    title: "TEXT FIELDS (NOT FOCUSED)"
    spacing: 8

    Caption { text: "label, empty: label inside as the prompt" }
    QuorTextField { width: parent.width; label: "Email"; placeholder: "you@example.com"; keyboard: "emailAddress" }
    Caption { text: "label, filled: Muted chip on the border" }
    QuorTextField { width: parent.width; label: "Email"; text: "ana@example.com"; keyboard: "emailAddress" }
    Caption { text: "no label: placeholder is the prompt, no chip" }
    QuorTextField { width: parent.width; placeholder: "Search" }
    Caption { text: "only spaces count as text: chip stays" }
    QuorTextField { width: parent.width; label: "Name"; text: "   " }
    Caption { text: "secure, filled, with a trailing eye and supporting text" }
    QuorTextField {
        width: parent.width; label: "Password"; text: "hunter22"; isSecure: true
        supportingText: "At least 6 characters."
        IconButton { icon: "eye"; tint: Theme.muted; size: 20 }
    }
    Caption { text: "multi-line, minLines 2, maxLines 4, one line of text" }
    QuorTextField {
        width: parent.width; label: "Description"; text: "A weekend in the hills"
        singleLine: false; minLines: 2; maxLines: 4; cornerRadius: 12
    }
    Caption { text: "multi-line grown to maxLines 4 (six lines of text)" }
    QuorTextField {
        width: parent.width; label: "Description"; singleLine: false; minLines: 2; maxLines: 4
        text: "Line one\nLine two\nLine three\nLine four\nLine five\nLine six"
    }
}
