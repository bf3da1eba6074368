import QtQuick
import Brelic.Theme

// The design's ease-out, 200 ms unless a caller sets its own duration.
NumberAnimation {
    duration: 200
    easing.type: Easing.BezierSpline
    easing.bezierCurve: Theme.easeOutCurve
}
