import QtQuick
import Brelic.Components

// The first members of a roll as overlapping avatars, each on top of the one to
// its right. Colours are seeded by the photo address, not the name.
Row {
    id: root

    property var photoUrls: []
    property var names: []
    property real size: 28
    property int maxVisible: 4
    property real overlap: 8
    property var borderColor: undefined

    readonly property int shown: Math.max(0, Math.min(maxVisible, photoUrls.length))

    spacing: -overlap

    Repeater {
        model: root.shown
        UserAvatar {
            required property int index
            z: root.maxVisible - index
            name: index < root.names.length ? root.names[index] : ""
            photoUrl: root.photoUrls[index]
            seed: root.photoUrls[index]
            size: root.size
            borderColor: root.borderColor
        }
    }
}
