import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Account

// The e-mail form of the sign-in page, in sign-in or sign-up mode.
Column {
    id: form
    required property AuthViewModel viewModel
    property bool passwordVisible: false
    signal togglePasswordVisible()

    readonly property var fieldStyle: Fonts.style("Manrope-Regular", 16, 24, 0)
    readonly property var smallStyle: Fonts.style("Manrope-Regular", 13, 18, 0)

    spacing: 12
    opacity: 0
    Component.onCompleted: opacity = 1
    Behavior on opacity { NumberAnimation { duration: 400; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.designCurve } }

    QuorTextField {
        objectName: "nameField"
        visible: form.viewModel.state.signUpMode
        width: parent.width
        label: "Your name"
        text: form.viewModel.state.name
        capitalization: "words"
        submitLabel: "next"
        cornerRadius: 18
        textStyle: form.fieldStyle
        onEdited: (value) => form.viewModel.onNameChange(value)
    }
    QuorTextField {
        objectName: "emailField"
        width: parent.width
        label: "Email"
        text: form.viewModel.state.email
        keyboard: "emailAddress"
        capitalization: "none"
        submitLabel: "next"
        cornerRadius: 18
        textStyle: form.fieldStyle
        onEdited: (value) => form.viewModel.onEmailChange(value)
    }
    QuorTextField {
        objectName: "passwordField"
        width: parent.width
        label: "Password"
        text: form.viewModel.state.password
        isSecure: !form.passwordVisible
        capitalization: "none"
        submitLabel: "done"
        cornerRadius: 18
        textStyle: form.fieldStyle
        onEdited: (value) => form.viewModel.onPasswordChange(value)
        onSubmit: form.viewModel.submit()

        IconButton {
            objectName: "passwordEye"
            icon: form.passwordVisible ? "eye.slash" : "eye"
            label: form.passwordVisible ? "Hide password" : "Show password"
            size: 22
            tint: Theme.muted
            onClicked: form.togglePasswordVisible()
        }
    }
    Item {
        visible: !form.viewModel.state.signUpMode
        width: parent.width
        height: forgot.implicitHeight
        TextButton {
            id: forgot
            objectName: "forgotPassword"
            anchors.right: parent.right
            text: "Forgot password?"
            color: Theme.gold
            style: form.smallStyle
            isEnabled: form.viewModel.state.canRequestReset
            onClicked: form.viewModel.sendPasswordReset()
        }
    }
    GoldButton {
        objectName: "submitButton"
        width: parent.width
        text: form.viewModel.state.signUpMode ? "Create account" : "Sign in"
        isEnabled: form.viewModel.state.canSubmit
        loading: form.viewModel.state.isSubmitting
        onClicked: form.viewModel.submit()
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        QuorText {
            anchors.verticalCenter: parent.verticalCenter
            text: form.viewModel.state.signUpMode ? "Already have an account?" : "New here?"
            style: form.smallStyle
            color: Theme.muted
        }
        TextButton {
            objectName: "modeSwitch"
            text: form.viewModel.state.signUpMode ? "Sign in" : "Create an account"
            color: Theme.gold
            style: form.smallStyle
            onClicked: form.viewModel.switchMode()
        }
    }
}
