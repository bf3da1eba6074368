import QtQuick
import Brelic.Theme
import Brelic.Components

// Every text style the screens use, and a face the app does not have.
PageFrame {
    title: "TEXT STYLES"
    spacing: 3
    missingFaces: ["Nowhere-Regular"]

    component Specimen: Column {
        id: spec
        property string face
        property real size
        property real lineHeight
        property real tracking
        property string sample: "Ski trip, day three"
        width: parent ? parent.width : 358
        Caption { text: spec.face + " " + spec.size + "/" + spec.lineHeight + " " + spec.tracking }
        QuorText {
            width: parent.width
            text: spec.sample
            style: Fonts.style(spec.face, spec.size, spec.lineHeight, spec.tracking)
            color: Theme.ivory
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Specimen { face: "CormorantGaramond-MediumItalic"; size: 64; lineHeight: 64; tracking: -1.2; sample: "Brelic" }
    Specimen { face: "CormorantGaramond-MediumItalic"; size: 22; lineHeight: 26; tracking: 0 }
    Specimen { face: "CormorantGaramond-SemiBold"; size: 44; lineHeight: 46; tracking: -0.4; sample: "Your rolls" }
    Specimen { face: "CormorantGaramond-SemiBold"; size: 40; lineHeight: 42; tracking: -0.4; sample: "Łódź, Jiří" }
    Specimen { face: "CormorantGaramond-SemiBold"; size: 30; lineHeight: 32; tracking: -0.2; sample: "Nguyễn Thị Phương" }
    Specimen { face: "CormorantGaramond-SemiBold"; size: 26; lineHeight: 30; tracking: 0; sample: "Kęstutis, Đorđe, Şükrü" }
    Specimen { face: "Manrope-Regular"; size: 16; lineHeight: 24; tracking: 0 }
    Specimen { face: "Manrope-Regular"; size: 14; lineHeight: 20; tracking: 0 }
    Specimen { face: "Manrope-Regular"; size: 13; lineHeight: 18; tracking: 0 }
    Specimen { face: "Manrope-SemiBold"; size: 16; lineHeight: 22; tracking: 0 }
    Specimen { face: "Manrope-SemiBold"; size: 14; lineHeight: 20; tracking: 0 }
    Specimen { face: "Manrope-Bold"; size: 16; lineHeight: 20; tracking: 0.1 }
    Specimen { face: "JetBrainsMono-Medium"; size: 11; lineHeight: 14; tracking: 1.0; sample: "HOME  ROLLS  ACTIVITY" }
    Specimen { face: "JetBrainsMono-Medium"; size: 10; lineHeight: 12; tracking: 0.9; sample: "12 PHOTOS · DAY 3" }
    Specimen { face: "Nowhere-Regular"; size: 14; lineHeight: 20; tracking: 0; sample: "A missing face: the default font stands in" }
}
