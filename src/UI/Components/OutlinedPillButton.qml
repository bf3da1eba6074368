import QtQuick
import Brelic.Theme
import Brelic.Components

// A full-width bordered button of the caller's height; round ends unless a
// corner radius is given. The whole rectangular frame takes taps.
ButtonBase {
    id: root
    property string text
    // Absent (undefined or null): half the height.
    property var cornerRadius: undefined

    readonly property real effectiveRadius: (cornerRadius === undefined || cornerRadius === null)
                                            ? height * 0.5 : cornerRadius
    accessibleName: text
    hitKind: HitShape.Rectangle
    implicitWidth: 320
    implicitHeight: 56
    opacity: isEnabled ? 1 : 0.5

    PlainPressStyle {
        objectName: "pressStyle"
        anchors.fill: parent
        pressed: root.down
        QuorText {
            anchors.centerIn: parent
            text: root.text
            style: Fonts.style("Manrope-Bold", 16, 20, 0.1)
            color: Theme.ivory
        }
        ContinuousShape {
            objectName: "border"
            anchors.fill: parent
            radius: root.effectiveRadius
            strokeColor: Theme.outline
            strokeWidth: 1
        }
    }
}
