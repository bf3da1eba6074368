import QtQuick
import Brelic.Theme
import Brelic.Screens.Camera

// The QR scanner. Sends `close()` when the person closes it or chooses to type
// the code, and `codeScanned(code)` once for the first invite code it reads
// (the normalised six-character code); the presenter closes the cover in both cases.
Item {
    id: screen
    signal close()
    signal codeScanned(string code)

    objectName: "scanQrScreen"

    // A back press closes the scanner, unless the system asks about access.
    function back() {
        if (accessPrompt.visible)
            return false
        screen.close()
        return true
    }

    // Read when the screen is made; again only after a request.
    CameraPermission {
        id: permission
        objectName: "cameraPermission"
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Loader {
        objectName: "scanPage"
        anchors.fill: parent
        sourceComponent: permission.isAuthorized ? scanner : permissionPage
    }

    Component {
        id: permissionPage
        ScannerPermissionPage {
            objectName: "scanPermissionPage"
            deniedForever: permission.isDeniedForever
            onRequest: permission.request()
            onClose: screen.close()
        }
    }

    Component {
        id: scanner
        ScannerContent {
            objectName: "scannerContent"
            onClose: screen.close()
            onCodeScanned: (code) => screen.codeScanned(code)
        }
    }

    CameraAccessPrompt {
        id: accessPrompt
        objectName: "accessPromptLayer"
        anchors.fill: parent
        access: permission.access
    }
}
