import QtQuick
import Brelic.Theme
import Brelic.Components

PageFrame {
    title: "CHIPS, RULES, READOUTS, RISE-IN, SHUTTER"
    spacing: 8

    Caption { text: "GoldChip selected / unselected / icon / pressed" }
    Row {
        spacing: 8
        GoldChip { text: "All"; selected: true }
        GoldChip { text: "Mine" }
        GoldChip { text: "Starred"; icon: "star.fill" }
        GoldChip { text: "Starred"; icon: "star.fill"; selected: true }
    }
    Row {
        spacing: 8
        GoldChip { text: "Pressed"; held: true }
        GoldChip { text: "Pressed"; selected: true; held: true }
    }
    Caption { text: "HairlineRule" }
    HairlineRule { width: parent.width }
    Caption { text: "Readout leading / centre / trailing / truncated" }
    Readout { width: parent.width; text: "12 photos · day 3"; color: Theme.ivoryMuted }
    Readout { width: parent.width; text: "uploading 2 of 5"; color: Theme.gold; alignment: Text.AlignHCenter }
    Readout { width: parent.width; text: "06 09 26"; color: Theme.goldDeep; alignment: Text.AlignRight }
    Readout { width: parent.width; text: "a very long readout that cannot fit on one line of this width at all"; color: Theme.muted }
    Caption { text: "RiseIn at rest / half way / distance -18 half way / start" }
    Row {
        spacing: 12
        RiseIn { width: 70; height: 40; GoldChip { text: "rest" } }
        RiseIn { width: 70; height: 40; progress: 0.5; GoldChip { text: "0.5" } }
        RiseIn { width: 70; height: 40; progress: 0.5; distance: -18; GoldChip { text: "-18" } }
        RiseIn { width: 70; height: 40; progress: 0.001; GoldChip { text: "0" } }
    }
    Caption { text: "Shutter 84: still / pressed" }
    Item {
        width: parent.width
        height: 104
        Row {
            anchors.centerIn: parent
            spacing: 60
            Shutter { size: 84; label: "Take photo" }
            Shutter { size: 84; label: "Take photo"; held: true }
        }
    }
    Caption { text: "Shutter 84 pulsing (ring caught mid-cycle)" }
    Item {
        width: parent.width
        height: 140
        Shutter { anchors.centerIn: parent; size: 84; label: "Take photo"; pulsing: true }
    }
}
