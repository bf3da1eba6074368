import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Account

// The e-mail form of the sign-in page, in sign-in or sign-up mode. What only
// one mode shows fades and folds in or out when the mode switches.
Column {
    id: form
    required property AuthViewModel viewModel
    property bool passwordVisible: false
    // True while the mode switch changes the state: those changes animate.
    property bool switching: false
    signal togglePasswordVisible()
    signal switchMode()

    readonly property var fieldStyle: Fonts.style("Manrope-Regular", 16, 24, 0)
    readonly property var smallStyle: Fonts.style("Manrope-Regular", 13, 18, 0)

    // One mode's part, with the 12-point gap under it.
    component ModePart: Item {
        id: part
        required property bool shown
        default property alias content: holder.data
        property real presence: shown ? 1 : 0
        Behavior on presence {
            enabled: form.switching
            EaseOut {}
        }
        width: parent.width
        height: (holder.childrenRect.height + 12) * presence
        visible: shown || presence > 0
        enabled: shown
        Item {
            id: holder
            width: part.width
            opacity: part.presence
        }
    }
    component Gap: Item { width: 1; height: 12 }

    ModePart {
        shown: form.viewModel.state.signUpMode
        QuorTextField {
            objectName: "nameField"
            width: parent.width
            label: "Your name"
            text: form.viewModel.state.name
            capitalization: "words"
            submitLabel: "next"
            cornerRadius: 18
            textStyle: form.fieldStyle
            onEdited: (value) => form.viewModel.onNameChange(value)
        }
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
    Gap {}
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
    Gap {}
    ModePart {
        shown: !form.viewModel.state.signUpMode
        TextButton {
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
    Gap {}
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
            onClicked: form.switchMode()
        }
    }
}
