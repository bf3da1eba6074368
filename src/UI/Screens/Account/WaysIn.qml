import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Account

// The sign-in page's three ways in, rising in one after another: Google,
// the e-mail form, and looking around as a guest.
Column {
    id: waysIn
    required property AuthViewModel viewModel
    signal useEmail()

    spacing: 12
    RiseIn {
        delay: 0.78; distance: 18
        width: parent.width; height: google.implicitHeight
        GoldButton {
            id: google
            objectName: "googleButton"
            width: parent.width
            text: "Continue with Google"
            isEnabled: !waysIn.viewModel.state.isSubmitting
            loading: waysIn.viewModel.state.isSubmitting
            onClicked: waysIn.viewModel.signInWithGoogle()
        }
    }
    RiseIn {
        delay: 0.86; distance: 18
        width: parent.width; height: useEmail.implicitHeight
        HairlineButton {
            id: useEmail
            objectName: "useEmailButton"
            width: parent.width
            text: "Use email instead"
            isEnabled: !waysIn.viewModel.state.isSubmitting
            onClicked: waysIn.useEmail()
        }
    }
    RiseIn {
        delay: 0.94; distance: 18
        width: parent.width; height: guest.implicitHeight
        QuietButton {
            id: guest
            objectName: "guestButton"
            width: parent.width
            text: "Just looking \u2014 continue as guest"
            color: Theme.muted
            isEnabled: !waysIn.viewModel.state.isSubmitting
            onClicked: waysIn.viewModel.continueAsGuest()
        }
    }
}
