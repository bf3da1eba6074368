import QtQuick
import Brelic.Theme
import Brelic.Components

PageFrame {
    title: "STATE VIEWS"
    spacing: 8

    Caption { text: "InlineError without action / with action / long, wrapping" }
    InlineError { width: parent.width; message: "You're offline." }
    InlineError { width: parent.width; message: "Couldn't load this roll."; actionLabel: "Retry"; action: function() {} }
    InlineError {
        width: parent.width; actionLabel: "Retry"; action: function() {}
        message: "Something went wrong while talking to the server. Check your connection and try again in a moment."
    }
    Caption { text: "InlineError with a label but no action: no button" }
    InlineError { width: parent.width; message: "Label alone shows nothing."; actionLabel: "Retry" }
    Caption { text: "GoldRing nil / 0 / 0.35 / 1.7 / -0.3; size 40, width 4" }
    Row {
        spacing: 16
        GoldRing { size: 40; lineWidth: 4 }
        GoldRing { size: 40; lineWidth: 4; progress: 0 }
        GoldRing { size: 40; lineWidth: 4; progress: 0.35 }
        GoldRing { size: 40; lineWidth: 4; progress: 1.7 }
        GoldRing { size: 40; lineWidth: 4; progress: -0.3 }
        GoldRing { size: 56; lineWidth: 6; progress: 0.6; track: Theme.outlineVariant }
    }
    Caption { text: "GoldBar 0 / 0.4 / 2.0" }
    GoldBar { width: parent.width; fraction: 0 }
    GoldBar { width: parent.width; fraction: 0.4 }
    GoldBar { width: parent.width; fraction: 2.0 }
}
