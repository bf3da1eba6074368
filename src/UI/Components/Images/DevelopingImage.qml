import QtQuick
import Qt5Compat.GraphicalEffects
import Brelic.Theme
import Brelic.Components

// A roll photo that develops like film: once loaded it shows grey, dim, faint and
// blurred, then clears along the design curve over `duration` after `delay`.
// It develops once per address: a new `url` starts again from p = 0.
Item {
    id: root

    property string url
    property int contentMode: ContentMode.Fill
    property real duration: 1.1
    property real delay: 0
    property real downsample: 0
    // Rounds the photo's own corners (continuous, in points); no mask needed.
    property real radius: 0
    // Development progress, 0 to 1.
    property real p: 0

    readonly property bool developing: p < 1 && remote.status === LoaderImage.Ready
    readonly property alias status: remote.status

    // The view's identity is its address text: another text is another photo.
    // Reset first, then hand the address on, so a bitmap already in memory
    // (which reports ready at once) develops from p = 0 too.
    onUrlChanged: {
        reveal.stop()
        p = 0
        remote.url = Avatars.address(url)
    }
    Component.onCompleted: remote.url = Avatars.address(url)

    function startReveal() {
        if (p > 0 || reveal.running)
            return
        reveal.start()
    }

    RemoteImage {
        id: remote
        anchors.fill: parent
        contentMode: root.contentMode
        downsample: root.downsample
        radius: root.radius
        fade: false
        // Drawn through the effects below until fully developed.
        visible: !root.developing
        onReady: root.startReveal()
    }

    // The effects exist only while the photo develops; afterwards the image is
    // drawn as it is.
    Loader {
        anchors.fill: remote
        // The blur spreads past the photo's edge; a plain clip keeps it inside
        // without a layer.
        clip: true
        active: root.developing
        sourceComponent: Item {
            Desaturate {
                id: grey
                anchors.fill: parent
                source: remote
                desaturation: 0.8 * (1 - root.p)
                visible: false
            }

            // Adds -0.22 * (1 - p) to each colour channel: inputs from d map
            // linearly onto outputs up to 1 - d, so x becomes max(0, x - d).
            LevelAdjust {
                id: dim
                readonly property real d: 0.22 * (1 - root.p)
                anchors.fill: parent
                source: grey
                minimumInput: Qt.rgba(d, d, d, 0)
                maximumInput: Qt.rgba(1, 1, 1, 1)
                minimumOutput: Qt.rgba(0, 0, 0, 0)
                maximumOutput: Qt.rgba(1 - d, 1 - d, 1 - d, 1)
                visible: false
            }

            GaussianBlur {
                anchors.fill: parent
                source: dim
                radius: 10 * (1 - root.p)
                samples: 21
                transparentBorder: true
                opacity: 0.4 + 0.6 * root.p
            }
        }
    }

    SequentialAnimation {
        id: reveal
        PauseAnimation { duration: Math.max(0, root.delay * 1000) }
        NumberAnimation {
            target: root
            property: "p"
            to: 1
            duration: Math.max(0, root.duration * 1000)
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.designCurve
        }
    }
}
