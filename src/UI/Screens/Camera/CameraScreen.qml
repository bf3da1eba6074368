import QtQuick
import Brelic.Screens.Camera

// The front layer of the camera flow: the permission gate or the viewfinder.
// `close()` when the person closes the camera, `photoCaptured(url, capturedAt)`
// with the captured file and its time in milliseconds since 1970, and
// `pickFromGallery(urls)` with the staged library picks (file URLs).
// No camera here yet: closing is all it offers.
CameraPlaceholder {
    id: screen
    signal close()
    signal photoCaptured(url fileUrl, real capturedAt)
    signal pickFromGallery(var urls)

    objectName: "cameraScreen"
    title: "Camera"
    message: "The camera is not available on this device yet."
    onCloseRequested: screen.close()
}
