import QtQuick
import Brelic.Theme
import Brelic.Components

PageFrame {
    title: "QUIET, TEXT, FILLED, PILL AND ICON BUTTONS"
    spacing: 5

    Caption { text: "QuietButton enabled / disabled" }
    QuietButton { width: parent.width; text: "Continue as guest" }
    QuietButton { width: parent.width; text: "Continue as guest"; isEnabled: false }
    Caption { text: "TextButton enabled / pressed / disabled (0.38)" }
    Row {
        spacing: 8
        TextButton { text: "Skip"; color: Theme.gold }
        TextButton { text: "Skip"; color: Theme.gold; held: true }
        TextButton { text: "Skip"; color: Theme.gold; isEnabled: false }
        TextButton {
            text: "Sign out"; color: Theme.errorColor
            style: Fonts.style("Manrope-SemiBold", 14, 20, 0)
        }
    }
    Caption { text: "FilledButton icon / no icon; pressed / disabled" }
    Row {
        spacing: 8
        FilledButton { text: "Share"; icon: "square.and.arrow.up" }
        FilledButton { text: "Retry" }
    }
    Row {
        spacing: 8
        FilledButton { text: "Retry"; held: true }
        FilledButton { text: "Retry"; isEnabled: false }
    }
    Caption { text: "OutlinedPillButton round ends (no cornerRadius), 48 high" }
    OutlinedPillButton { width: parent.width; height: 48; text: "Retake" }
    Caption { text: "OutlinedPillButton cornerRadius 0" }
    OutlinedPillButton { width: parent.width; height: 48; text: "Retake"; cornerRadius: 0 }
    Caption { text: "OutlinedPillButton cornerRadius 12, pressed" }
    OutlinedPillButton { width: parent.width; height: 48; text: "Retake"; cornerRadius: 12; held: true }
    Caption { text: "OutlinedPillButton disabled" }
    OutlinedPillButton { width: parent.width; height: 48; text: "Retake"; isEnabled: false }
    Caption { text: "IconButton: 20, 28; pressed ivory, gold; 24" }
    Row {
        spacing: 8
        IconButton { icon: "chevron.left"; tint: Theme.ivory; size: 20 }
        IconButton { icon: "star.fill"; tint: Theme.gold; size: 28 }
        IconButton { icon: "xmark"; tint: Theme.ivory; size: 20; held: true }
        IconButton { icon: "star.fill"; tint: Theme.gold; size: 28; held: true }
        IconButton { icon: "ellipsis"; tint: Theme.ivory; size: 24 }
        IconButton { icon: "trash"; tint: Theme.errorColor; size: 24 }
    }
}
