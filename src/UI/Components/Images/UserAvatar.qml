import QtQuick
import Brelic.Theme
import Brelic.Components

// One person: the profile photo when there is one, otherwise their initials on
// a palette disc chosen by the seed (the name when no seed is given).
Item {
    id: root

    property string name
    property string photoUrl
    property real size: 40
    // Optional: undefined means "use the name".
    property var seed: undefined
    // Optional ring colour; undefined draws no ring.
    property var borderColor: undefined

    readonly property bool showsPhoto: Avatars.hasPhoto(photoUrl)
    readonly property string colorSeed: seed === undefined || seed === null ? name : String(seed)

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size

    Accessible.role: Accessible.Graphic
    Accessible.name: name

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Avatars.color(root.colorSeed)
        antialiasing: true
    }

    LoaderImage {
        id: photo
        anchors.fill: parent
        visible: root.showsPhoto
        // The address is made from the untrimmed text; a text that is no address
        // leaves only the disc.
        source: root.showsPhoto ? Avatars.address(root.photoUrl) : ""
        contentMode: ContentMode.Fill
        downsample: Avatars.photoPixels(root.size)
        circle: true
    }

    Text {
        anchors.centerIn: parent
        visible: !root.showsPhoto
        text: Avatars.initials(root.name)
        textFormat: Text.PlainText
        font: Fonts.font("Manrope-Bold", root.size * 0.36)
        color: Theme.onGold
    }

    // A 2-point ring centred on the edge, clipped to the circle: 1 point shows.
    Rectangle {
        anchors.fill: parent
        visible: root.borderColor !== undefined && root.borderColor !== null
        radius: width / 2
        color: "transparent"
        border.width: 1
        border.color: visible ? root.borderColor : "transparent"
        antialiasing: true
    }
}
