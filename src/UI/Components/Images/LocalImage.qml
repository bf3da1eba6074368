import QtQuick
import Brelic.Components

// An image file of the app's own (a capture, a staged upload, a picked cover),
// always decoded down to `downsample` pixels and kept in memory only. No fade.
Item {
    id: root

    property url url
    property int contentMode: ContentMode.Fill
    required property real downsample
    // Rounds the image's own corners (continuous, in points); no mask needed.
    property real radius: 0
    readonly property int status: image.status

    LoaderImage {
        id: image
        anchors.fill: parent
        source: root.url
        local: true
        contentMode: root.contentMode
        downsample: root.downsample
        radius: root.radius
    }
}
