import QtQuick
import Brelic.Theme
import Brelic.Components

PageFrame {
    title: "EMPTY STATE"
    spacing: 8

    Caption { text: "with action (FilledButton after a 24 pt gap)" }
    EmptyState {
        width: parent.width; height: 370
        icon: "bell.fill"; title: "No activity yet"; body: "New photos, members and reactions show up here."
        actionLabel: "Invite friends"; action: function() {}
    }
    Caption { text: "without action (ends with its text)" }
    EmptyState {
        width: parent.width; height: 340
        icon: "photo.on.rectangle"; title: "No photos"; body: "Take the first one."
    }
}
