import QtQuick
import QtTest
import Brelic.Screens.Camera
import Brelic.TestFixture
import Brelic.TestCamera

Item {
    id: window
    width: 390
    height: 844

    readonly property int notDetermined: 0
    readonly property int restricted: 1
    readonly property int denied: 2
    readonly property int authorized: 3

    Component {
        id: cameraComponent
        CameraScreen { width: window.width; height: window.height }
    }
    Component {
        id: scanComponent
        ScanQrScreen { width: window.width; height: window.height }
    }

    SignalSpy { id: closeSpy; signalName: "close" }
    SignalSpy { id: capturedSpy; signalName: "photoCaptured" }
    SignalSpy { id: scannedSpy; signalName: "codeScanned" }

    TestCase {
        name: "CameraScreen"
        when: windowShown

        function open(status) {
            CameraTest.setStatus(status)
            const screen = createTemporaryObject(cameraComponent, window)
            closeSpy.clear()
            closeSpy.target = screen
            capturedSpy.clear()
            capturedSpy.target = screen
            return screen
        }
        function tap(item) {
            verify(item !== null)
            tryVerify(function() { return item.visible })
            mouseClick(item)
        }

        function test_gateWordings_data() {
            return [
                { tag: "not determined", status: notDetermined, button: "Allow camera",
                  body: "So you can take photos straight into the roll. Nothing is captured until you press the shutter." },
                { tag: "denied", status: denied, button: "Open Settings",
                  body: "Without it, you can still upload from your gallery — but taking a photo straight into the roll needs camera access. Turn it on in Settings." },
                { tag: "restricted", status: restricted, button: "Open Settings",
                  body: "Without it, you can still upload from your gallery — but taking a photo straight into the roll needs camera access. Turn it on in Settings." }
            ]
        }
        function test_gateWordings(data) {
            const screen = open(data.status)
            verify(findChild(screen, "cameraGate") !== null)
            verify(findChild(screen, "cameraContent") === null)
            compare(findChild(screen, "gateTitle").text, "Brelic needs your camera")
            compare(findChild(screen, "gateBody").text, data.body)
            compare(findChild(screen, "gateButton").text, data.button)
            // The close button works on either wording, once per tap.
            tap(findChild(findChild(screen, "cameraGate"), "closeButton"))
            compare(closeSpy.count, 1)
        }

        function test_grantedShowsTheViewfinderAtOnce() {
            const screen = open(authorized)
            verify(findChild(screen, "cameraContent") !== null)
            verify(findChild(screen, "cameraGate") === null)
        }

        function test_allowingSwitchesToTheViewfinder() {
            const screen = open(notDetermined)
            tap(findChild(screen, "gateButton"))
            const allow = findChild(screen, "allowAccess")
            tryVerify(function() { return CameraTest.access.promptShown })
            tap(allow)
            tryVerify(function() { return findChild(screen, "cameraContent") !== null })
        }

        function test_refusingSwitchesToTheSettingsWording() {
            const screen = open(notDetermined)
            tap(findChild(screen, "gateButton"))
            tryVerify(function() { return CameraTest.access.promptShown })
            tap(findChild(screen, "denyAccess"))
            tryCompare(findChild(screen, "gateButton"), "text", "Open Settings")
            // Now the button opens Settings; turning access on there does not
            // change this screen.
            tap(findChild(screen, "gateButton"))
            tryVerify(function() { return CameraTest.access.settingsShown })
            tap(findChild(screen, "cameraSwitch"))
            tap(findChild(screen, "settingsDone"))
            tryVerify(function() { return !CameraTest.access.settingsShown })
            verify(findChild(screen, "cameraGate") !== null)
            compare(findChild(screen, "gateButton").text, "Open Settings")
            // The next camera screen reads the new status.
            const next = createTemporaryObject(cameraComponent, window)
            verify(findChild(next, "cameraContent") !== null)
        }

        function test_viewfinderControls() {
            const screen = open(authorized)
            const content = findChild(screen, "cameraContent")
            const model = findChild(content, "viewfinderModel")
            const grid = findChild(content, "grid")
            const gridButton = findChild(content, "gridButton")
            verify(!grid.visible)
            compare(gridButton.label, "Show grid")
            tap(gridButton)
            verify(grid.visible)
            compare(gridButton.label, "Hide grid")

            const timerButton = findChild(content, "timerButton")
            const glyph = findChild(content, "timerGlyph")
            const readout = findChild(content, "timerReadout")
            verify(glyph.visible && !readout.visible)
            tap(timerButton)
            verify(readout.visible && !glyph.visible)
            compare(readout.shownText, "3S")
            tap(timerButton)
            compare(readout.shownText, "10S")
            tap(timerButton)
            verify(glyph.visible)

            const flash = findChild(content, "flashButton")
            const symbols = []
            for (let i = 0; i < 3; ++i) {
                symbols.push(flash.icon)
                tap(flash)
            }
            compare(symbols, ["bolt.slash", "bolt.fill", "bolt.badge.automatic"])
            compare(flash.icon, "bolt.slash")

            // The readout appears with a zoom above 1.05 and goes with a flip.
            const zoom = findChild(content, "zoomReadout")
            tryVerify(function() { return content.camera.maxZoom > 1 })
            model.pinchChanged(2.5)
            verify(zoom.visible)
            compare(findChild(content, "zoomText").shownText, "2.5×")
            tap(findChild(content, "flipButton"))
            verify(!zoom.visible)

            // A tap on the preview shows the marker where it landed.
            const marker = findChild(content, "focusMarker")
            mouseClick(findChild(content, "tapArea"), 120, 300)
            verify(marker.visible)
            compare(marker.x + 38, 120)
            compare(marker.y + 38, 300)
            tryVerify(function() { return !marker.visible }, 5000)

            tap(findChild(content, "closeButton"))
            compare(closeSpy.count, 1)
        }

        function test_shutterHandsUpTheCapturedFile() {
            const screen = open(authorized)
            const content = findChild(screen, "cameraContent")
            tryVerify(function() { return findChild(content, "preview").hasFrame }, 10000)
            const before = CameraTest.now()
            const shutter = findChild(content, "shutter")
            tryVerify(function() { return shutter.pulsing })
            tap(shutter)
            tryCompare(capturedSpy, "count", 1, 10000)
            const url = capturedSpy.signalArguments[0][0]
            const at = capturedSpy.signalArguments[0][1]
            verify(CameraTest.isCapture(url))
            verify(at >= before && at <= CameraTest.now() + 1)
            tryVerify(function() { return shutter.pulsing })
            compare(capturedSpy.count, 1)
        }
    }

    TestCase {
        name: "ScanQrScreen"
        when: windowShown

        function open(status) {
            CameraTest.setStatus(status)
            const screen = createTemporaryObject(scanComponent, window)
            closeSpy.clear()
            closeSpy.target = screen
            scannedSpy.clear()
            scannedSpy.target = screen
            return screen
        }

        function test_permissionPage_data() {
            return [
                { tag: "not determined", status: notDetermined, button: "Allow camera" },
                { tag: "denied", status: denied, button: "Open Settings" },
                { tag: "restricted", status: restricted, button: "Open Settings" }
            ]
        }
        function test_permissionPage(data) {
            const screen = open(data.status)
            verify(findChild(screen, "scannerContent") === null)
            compare(findChild(screen, "scanTitle").text, "Point your camera at the code")
            compare(findChild(screen, "scanExplanation").text,
                    "Brelic needs the camera to read a roll's QR code. Nothing is recorded — it only looks for a code.")
            compare(findChild(screen, "scanPermissionButton").text, data.button)
            mouseClick(findChild(screen, "enterCodeButton"))
            compare(closeSpy.count, 1)
        }

        function test_allowingStartsTheScanner() {
            const screen = open(notDetermined)
            mouseClick(findChild(screen, "scanPermissionButton"))
            tryVerify(function() { return CameraTest.access.promptShown })
            mouseClick(findChild(screen, "allowAccess"))
            tryVerify(function() { return findChild(screen, "scannerContent") !== null })
        }

        // The stand-in camera shows the invite link's code: handed over once.
        function test_aCodeIsHandedOverOnce() {
            const screen = open(authorized)
            tryCompare(scannedSpy, "count", 1, 10000)
            compare(scannedSpy.signalArguments[0][0], "ABC234")
            const preview = findChild(screen, "preview")
            const session = findChild(screen, "scannerContent").scanner.session
            const frames = session.frameCount
            tryVerify(function() { return session.frameCount >= frames + 3 }, 10000)
            compare(scannedSpy.count, 1)
            verify(preview.hasFrame)
            mouseClick(findChild(findChild(screen, "scannerContent"), "typeCodeButton"))
            compare(closeSpy.count, 1)
        }
    }
}
