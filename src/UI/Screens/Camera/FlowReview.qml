import QtQuick
import Brelic.Theme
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
    NumberAnimation {
        id: fadeIn
        target: shown
        property: "opacity"
        to: 1
        duration: 200
        easing.type: Easing.BezierSpline
        easing.bezierCurve: Theme.easeOutCurve
    }
    NumberAnimation {
        id: fadeOut
        target: shown
        property: "opacity"
        to: 0
        duration: 200
        easing.type: Easing.BezierSpline
        easing.bezierCurve: Theme.easeOutCurve
        onFinished: shown.destroy()
    }
}
