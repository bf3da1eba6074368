import QtQuick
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

    // The effect exists only while the photo develops; afterwards the image is
    // drawn as it is. Grey, dim, faint and blur are one baked shader over one
    // layer of the photo, so a developing tile costs no shader made at run time.
    // The shader draws only inside the photo's frame: the blur needs no clip.
    Loader {
        anchors.fill: remote
        active: root.developing
        sourceComponent: ShaderEffect {
            // The blur's radius in points, 10 at the start; the spread is what
            // a 21-sample Gaussian blur of that radius looks like.
            readonly property real reach: 10 * (1 - root.p)
            readonly property real spread: reach > 0 ? 0.42 * (reach + 1) : 0

            property var source: ShaderEffectSource {
                sourceItem: remote
                hideSource: false
            }
            property vector2d deviation: Qt.vector2d(width > 0 ? spread / width : 0, height > 0 ? spread / height : 0)
            property real desaturation: 0.8 * (1 - root.p)
            // Takes 0.22 * (1 - p) off each colour channel.
            property real dim: 0.22 * (1 - root.p)
            property real strength: 0.4 + 0.6 * root.p
            fragmentShader: "qrc:/Brelic/Components/shaders/develop.frag.qsb"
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
