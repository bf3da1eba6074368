import QtQuick
import Brelic.Components

// An image from the network: transparent until it has loaded (and for good when
// there is no address or the load fails), then the image sized by its aspect
// ratio with the content mode, centred and cropped to the frame.
Item {
    id: root

    property url url
    property int contentMode: ContentMode.Fill
    // Pixels of the square the image is decoded down to; 0 leaves it full size.
    property real downsample: 0
    property bool fade: false
    // Rounds the image's own corners (continuous, in points); no mask needed.
    property real radius: 0
    readonly property int status: image.status

    // Runs after the image has loaded (never after a failure): handle with onReady.
    signal ready()

    readonly property int fadeDuration: 250

    LoaderImage {
        id: image
        anchors.fill: parent
        source: root.url
        contentMode: root.contentMode
        downsample: root.downsample
        radius: root.radius
        opacity: 0

        onLoaded: {
            fadeIn.stop()
            // A bitmap already in memory shows at once; only an arrival fades.
            if (root.fade && !fromMemory) {
                opacity = 0
                fadeIn.start()
            } else {
                opacity = 1
            }
            root.ready()
        }
        onStatusChanged: if (status !== LoaderImage.Ready) { fadeIn.stop(); opacity = 0 }

        NumberAnimation {
            id: fadeIn
            target: image
            property: "opacity"
            from: 0
            to: 1
            duration: root.fadeDuration
        }
    }
}
