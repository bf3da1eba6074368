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
            verify(!find(screen, "forgotPassword").visible)
            compare(find(screen, "submitButton").text, "Create account")
            verify(!find(screen, "submitButton").isEnabled) // no name yet
            screen.viewModel.onNameChange("Maya")
            verify(find(screen, "submitButton").isEnabled)

            find(screen, "backToGoogle").trigger()
            tryCompare(screen, "emailFormOpen", false)
            // The typed texts survive closing the form.
            compare(screen.viewModel.state.email, "maya@example.com")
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
