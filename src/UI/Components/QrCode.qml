import QtQuick
import Brelic.Theme
import Brelic.Components

// A QR code of `content` on a white card; the card keeps its final size
// (size + 24 on each side) while nothing is drawn yet.
Item {
    id: root
    property string content
    property real size: 170
    readonly property bool hasImage: image.hasImage

    implicitWidth: size + 24
    implicitHeight: size + 24
    width: implicitWidth
    height: implicitHeight

    ContinuousShape {
        anchors.fill: parent
        radius: 16
        fillColor: "white"
    }
    QrCodeImage {
        id: image
        objectName: "qrImage"
        x: 12
        y: 12
        width: root.size
        height: root.size
        codeSize: root.size
        content: root.content
        Accessible.role: Accessible.Graphic
        Accessible.name: hasImage ? "QR code for this group's invite" : ""
        Accessible.ignored: !hasImage
    }
}
