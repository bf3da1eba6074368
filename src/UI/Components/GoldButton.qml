import QtQuick
import Qt5Compat.GraphicalEffects
import Brelic.Theme
import Brelic.Components

// The primary call to action: a gold capsule across the width offered. While
// loading it shows a spinner and ignores taps; its opacity and shadow follow
// `isEnabled` alone.
ButtonBase {
    id: root
    property string text
    property string icon
    property bool loading: false

    tappable: isEnabled && !loading
    accessibleName: text
    implicitWidth: 320
    implicitHeight: 56
    opacity: isEnabled ? 1 : 0.5

    PressDimStyle {
        objectName: "pressStyle"
        anchors.fill: parent
        pressed: root.down

        DropShadow {
            objectName: "shadow"
            anchors.fill: capsule
            source: capsule
            transparentBorder: true
            horizontalOffset: 0
            verticalOffset: 8
            radius: 18
            samples: 37
            color: Theme.withOpacity(Theme.gold, root.isEnabled ? 0.35 : 0)
            visible: root.isEnabled
        }
        ContinuousShape {
            id: capsule
            anchors.fill: parent
            fillStops: Theme.goldBrushStops
        }
        ActivitySpinner {
            objectName: "spinner"
            anchors.centerIn: parent
            visible: root.loading
            color: Theme.onGold
            scale: 0.9
        }
        IconRow {
            objectName: "label"
            anchors.centerIn: parent
            visible: !root.loading
            icon: root.icon
            iconSize: 17
            text: root.text
            textStyle: Fonts.style("Manrope-Bold", 16, 20, 0.1)
            color: Theme.onGold
            spacing: 10
        }
    }
}
