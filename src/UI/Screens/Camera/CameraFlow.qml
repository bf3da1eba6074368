import QtQuick
import Brelic.Screens.Camera

// The in-app camera for one roll. `finish(shared)` is sent once the person
// closes it (false) or has added photos to the roll (true); the presenter
// closes the cover. This machine has no camera yet: closing is all it offers.
CameraPlaceholder {
    id: flow
    property string groupId
    signal finish(bool shared)

    objectName: "cameraFlow"
    title: "Camera"
    message: "The camera is not available on this device yet."
    onCloseRequested: flow.finish(false)
}
