import QtQuick
import QtTest
import Brelic.Shell
import Brelic.Screens.Account

Item {
    id: frame
    width: 390
    height: 844

    Overlays { id: appOverlays }
    Component {
        id: screenComponent
        AuthScreen { anchors.fill: parent; overlays: appOverlays }
    }

    TestCase {
        name: "AuthScreen"
        when: windowShown

        function find(root, name) {
            const item = findChild(root, name)
            verify(item !== null, "no " + name)
            return item
        }
        function test_waysInThenSignInForm() {
            const screen = createTemporaryObject(screenComponent, frame)
            verify(find(screen, "googleButton").isEnabled)
            verify(find(screen, "useEmailButton").isEnabled)
            verify(find(screen, "guestButton").isEnabled)
            find(screen, "useEmailButton").trigger()
            tryCompare(screen, "emailFormOpen", true)
            const name = find(screen, "nameField")
            verify(!name.visible)
            verify(find(screen, "forgotPassword").visible)
            compare(find(screen, "submitButton").text, "Sign in")
            verify(!find(screen, "submitButton").isEnabled)
            verify(!find(screen, "forgotPassword").isEnabled)

            screen.viewModel.onEmailChange("maya@example.com")
            verify(find(screen, "forgotPassword").isEnabled)
            screen.viewModel.onPasswordChange("12345")
            verify(!find(screen, "submitButton").isEnabled)
            screen.viewModel.onPasswordChange("123456")
            verify(find(screen, "submitButton").isEnabled)
            // The fields show the view model's text.
            compare(find(screen, "emailField").text, "maya@example.com")

            find(screen, "modeSwitch").trigger()
            verify(name.visible)
            tryVerify(() => !find(screen, "forgotPassword").visible, 5000)
            compare(find(screen, "submitButton").text, "Create account")
            verify(!find(screen, "submitButton").isEnabled) // no name yet
            screen.viewModel.onNameChange("Maya")
            verify(find(screen, "submitButton").isEnabled)

            find(screen, "backToGoogle").trigger()
            tryCompare(screen, "emailFormOpen", false)
            // The typed texts survive closing the form.
            compare(screen.viewModel.state.email, "maya@example.com")
        }

        // How `item` is drawn on the screen: its opacity times its parents', and
        // where its top lies (transforms included).
        function drawn(screen, item) {
            let opacity = 1
            for (let i = item; i && i !== screen; i = i.parent)
                opacity *= i.opacity
            return { opacity: opacity, y: item.mapToItem(screen, 0, 0).y }
        }
        // The form's motion stopped half-way, to look at what it draws there.
        function halfWay(screen) {
            find(screen, "formMotion").stop()
            screen.formPresence = 0.5
        }

        // Opening: the prints leave upwards as they fade, the form rises into
        // place as it fades in, and the three ways in fade where they were.
        function test_openingTheForm() {
            const screen = createTemporaryObject(screenComponent, frame)
            tryVerify(() => find(screen, "print3").p === 1 && drawn(screen, find(screen, "guestButton")).opacity === 1, 10000)
            const prints = find(screen, "printStackLoader").item
            const waysIn = find(screen, "waysInLoader").item
            const waysInAt = drawn(screen, waysIn).y

            find(screen, "useEmailButton").trigger()
            // The first frame (once laid out): all three still there, the
            // form below its place.
            find(screen, "formMotion").pause()
            waitForItemPolished(find(screen, "actions"))
            waitForItemPolished(find(screen, "formBlock"))
            const form = find(screen, "emailFormLoader").item
            compare(find(screen, "printStackLoader").item, prints)
            compare(drawn(screen, prints).opacity, 1)
            compare(drawn(screen, form).opacity, 0)
            compare(drawn(screen, waysIn).opacity, 1)
            const formBelow = drawn(screen, form).y

            halfWay(screen)
            compare(drawn(screen, prints).y, -180)
            compare(drawn(screen, prints).opacity, 0.5)
            compare(drawn(screen, waysIn).y, waysInAt)
            compare(drawn(screen, waysIn).opacity, 0.5)
            const formHalf = drawn(screen, form)
            verify(formHalf.y < formBelow, "rising: " + formBelow + " -> " + formHalf.y)
            compare(formHalf.opacity, 0.5)

            find(screen, "formMotion").start()
            tryVerify(() => find(screen, "printStackLoader").item === null && find(screen, "waysInLoader").item === null, 5000)
            compare(drawn(screen, form).opacity, 1)
            compare(formBelow - drawn(screen, form).y, form.height)
            // The 72-point space above the name.
            tryVerify(() => find(screen, "brand").mapToItem(screen, 0, 0).y === 72, 5000)
        }

        // Closing: the form sinks out from where it was, the prints come back
        // from the top and drop in afresh, and the three ways in rise in again.
        function test_closingTheForm() {
            const screen = createTemporaryObject(screenComponent, frame)
            find(screen, "useEmailButton").trigger()
            tryVerify(() => find(screen, "waysInLoader").item === null, 5000)
            const form = find(screen, "emailFormLoader").item
            const formAt = drawn(screen, form).y

            find(screen, "backToGoogle").trigger()
            const prints = find(screen, "printStackLoader").item
            verify(prints, "the prints come back at once")
            compare(find(prints, "print1").p, 0, "and drop in again")
            compare(drawn(screen, prints).y, -360)
            compare(drawn(screen, prints).opacity, 0)
            compare(drawn(screen, form).y, formAt)
            compare(drawn(screen, form).opacity, 1)

            halfWay(screen)
            compare(drawn(screen, prints).y, -180)
            compare(drawn(screen, form).y, formAt + form.height / 2)
            compare(drawn(screen, form).opacity, 0.5)

            find(screen, "formMotion").start()
            tryVerify(() => find(screen, "emailFormLoader").item === null, 5000)
            compare(drawn(screen, prints).y, 0)
            tryVerify(() => drawn(screen, find(screen, "guestButton")).opacity === 1, 10000)
        }

        // The mode switch: what one mode shows fades in or out rather than
        // popping, and the error it clears goes the same way.
        function test_modeSwitchAnimates() {
            const screen = createTemporaryObject(screenComponent, frame)
            find(screen, "useEmailButton").trigger()
            tryVerify(() => find(screen, "waysInLoader").item === null, 5000)
            screen.viewModel.onEmailChange("nobody@example.com")
            screen.viewModel.onPasswordChange("wrong-password")
            screen.viewModel.submit()
            const error = find(screen, "authError")
            tryCompare(error, "visible", true, 10000)
            const name = find(screen, "nameField")
            const forgot = find(screen, "forgotPassword")

            find(screen, "modeSwitch").trigger()
            verify(!screen.viewModel.state.hasError)
            // The first frame: the name field shown but not yet drawn, the reset
            // link and the error still drawn.
            verify(name.visible)
            compare(drawn(screen, name).opacity, 0)
            compare(drawn(screen, forgot).opacity, 1)
            compare(drawn(screen, error).opacity, 1)
            tryVerify(() => !forgot.visible && !error.visible && drawn(screen, name).opacity === 1, 5000)

            find(screen, "modeSwitch").trigger()
            compare(drawn(screen, name).opacity, 1)
            tryVerify(() => !name.visible, 5000)
            // Errors that come and go otherwise do not animate.
            screen.viewModel.submit()
            tryCompare(error, "visible", true, 10000)
            compare(drawn(screen, error).opacity, 1)
            screen.viewModel.onPasswordChange("wrong-password2")
            verify(!error.visible)
        }

        function test_passwordEye() {
            const screen = createTemporaryObject(screenComponent, frame)
            find(screen, "useEmailButton").trigger()
            const eye = find(screen, "passwordEye")
            const field = find(screen, "passwordField")
            verify(field.isSecure)
            compare(eye.label, "Show password")
            eye.trigger()
            verify(!field.isSecure)
            compare(eye.label, "Hide password")
        }

        function test_errorInlineAndResetSnackbarOnce() {
            const screen = createTemporaryObject(screenComponent, frame)
            find(screen, "useEmailButton").trigger()
            tryVerify(() => find(screen, "waysInLoader").item === null, 5000)
            screen.viewModel.onEmailChange("nobody@example.com")
            screen.viewModel.onPasswordChange("wrong-password")
            screen.viewModel.submit()
            const error = find(screen, "authError")
            tryCompare(error, "visible", true, 10000)
            compare(error.message, "Wrong email or password")
            screen.viewModel.onPasswordChange("wrong-password2")
            compare(error.visible, false)

            screen.viewModel.sendPasswordReset()
            tryCompare(appOverlays, "snackbar", "Check your inbox for a reset link", 10000)
            appOverlays.snack("")
            screen.viewModel.sendPasswordReset()
            tryVerify(() => !screen.viewModel.state.isSubmitting, 10000)
            compare(appOverlays.snackbar, "")
        }
    }
}
