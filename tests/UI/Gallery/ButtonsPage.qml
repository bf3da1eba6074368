import QtQuick
import Brelic.Theme
import Brelic.Components

PageFrame {
    title: "GOLD AND HAIRLINE BUTTONS"
    spacing: 5

    Caption { text: "GoldButton enabled, icon" }
    GoldButton { width: parent.width; text: "Create a roll"; icon: "plus" }
    Caption { text: "GoldButton enabled, no icon" }
    GoldButton { width: parent.width; text: "Continue" }
    Caption { text: "GoldButton loading (full opacity, shadow kept)" }
    GoldButton { width: parent.width; text: "Continue"; loading: true }
    Caption { text: "GoldButton pressed" }
    GoldButton { width: parent.width; text: "Continue"; held: true }
    Caption { text: "GoldButton disabled (0.5, no shadow)" }
    GoldButton { width: parent.width; text: "Continue"; isEnabled: false }
    Caption { text: "GoldButton disabled and loading" }
    GoldButton { width: parent.width; text: "Continue"; isEnabled: false; loading: true }
    Caption { text: "HairlineButton enabled, icon" }
    HairlineButton { width: parent.width; text: "Join with a code"; icon: "qrcode.viewfinder" }
    Caption { text: "HairlineButton pressed" }
    HairlineButton { width: parent.width; text: "Join with a code"; held: true }
    Caption { text: "HairlineButton disabled" }
    HairlineButton { width: parent.width; text: "Join with a code"; isEnabled: false }
}
