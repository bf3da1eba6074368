import QtQuick
import Brelic.Components
import Brelic.Screens.Camera

// A review as the camera flow shows it: fades in when made, fades out on
// leave() and is then gone; a leaving review takes no input.
ReviewScreen {
    id: shown
    property bool leaving: false
    opacity: 0
    enabled: !leaving

    function leave() {
        shown.leaving = true
        fadeIn.stop()
        fadeOut.start()
    }

    Component.onCompleted: fadeIn.start()
    EaseOut {
        id: fadeIn
        target: shown
        property: "opacity"
        to: 1
    }
    EaseOut {
        id: fadeOut
        target: shown
        property: "opacity"
        to: 0
        onFinished: shown.destroy()
    }
}
