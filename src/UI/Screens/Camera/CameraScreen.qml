import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Camera

// The front layer of the camera flow: the viewfinder once camera access is
// granted, the permission gate otherwise. `close()` when the person closes
// the camera, `photoCaptured(url, capturedAt)` with the captured file and its
// time in milliseconds since 1970, and `pickFromGallery(urls)` with the
// staged library picks (file URLs).
Item {
    id: screen
    signal close()
    signal photoCaptured(url fileUrl, real capturedAt)
    signal pickFromGallery(var urls)
    // Takes the library picks still being staged when the camera closes.
    property CameraViewModel uploads: null

    objectName: "cameraScreen"

    // A back press closes the camera, unless the system asks about access.
    function back() {
        if (accessPrompt.visible)
            return false
        screen.close()
        return true
    }

    // Read once, when the screen is made; again only after a request.
    CameraPermission {
        id: permission
        objectName: "cameraPermission"
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Loader {
        id: page
        objectName: "cameraPage"
        anchors.fill: parent
        sourceComponent: permission.isAuthorized ? viewfinder : gate
    }

    Component {
        id: gate
        CameraPermissionGate {
            objectName: "cameraGate"
            shouldExplain: permission.isDeniedForever
            onRequest: permission.request()
            onClose: screen.close()
        }
    }

    Component {
        id: viewfinder
        CameraContent {
            objectName: "cameraContent"
            uploads: screen.uploads
            onClose: screen.close()
            onPhotoCaptured: (fileUrl, capturedAt) => screen.photoCaptured(fileUrl, capturedAt)
            onPickFromGallery: (urls) => screen.pickFromGallery(urls)
        }
    }

    CameraAccessPrompt {
        id: accessPrompt
        objectName: "accessPromptLayer"
        anchors.fill: parent
        access: permission.access
    }
}
