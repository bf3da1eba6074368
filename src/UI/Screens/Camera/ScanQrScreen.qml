import QtQuick
import Brelic.Screens.Camera

// The QR scanner. Sends `close()` when the person closes it and
// `codeScanned(code)` once for the first invite code it reads; the presenter
// closes the cover in both cases. No camera here yet: closing is all it offers.
CameraPlaceholder {
    id: scanner
    signal close()
    signal codeScanned(string code)

    objectName: "scanQrScreen"
    title: "Scan a code"
    message: "The QR scanner is not available on this device yet. Type the code instead."
    onCloseRequested: scanner.close()
}
