import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Profile

// Name, e-mail and password that keep a guest account.
Column {
    id: fields
    required property GuestDraft draft

    spacing: 8

    QuorTextField {
        objectName: "guestName"
        width: fields.width
        label: "Your name"
        text: fields.draft.name
        onEdited: (value) => fields.draft.name = value
        capitalization: "words"
        submitLabel: "done"
        cornerRadius: 18
        textStyle: Fonts.style("Manrope-Regular", 16, 24, 0)
        textColor: Theme.ivory
        chipBackground: Theme.raised
    }
    QuorTextField {
        objectName: "guestEmail"
        width: fields.width
        label: "Email"
        text: fields.draft.email
        onEdited: (value) => fields.draft.email = value
        keyboard: "emailAddress"
        capitalization: "none"
        submitLabel: "done"
        cornerRadius: 18
        textStyle: Fonts.style("Manrope-Regular", 16, 24, 0)
        textColor: Theme.ivory
        chipBackground: Theme.raised
    }
    QuorTextField {
        objectName: "guestPassword"
        width: fields.width
        label: "Password"
        text: fields.draft.password
        onEdited: (value) => fields.draft.password = value
        isSecure: true
        capitalization: "none"
        submitLabel: "done"
        cornerRadius: 18
        textStyle: Fonts.style("Manrope-Regular", 16, 24, 0)
        textColor: Theme.ivory
        chipBackground: Theme.raised
    }
}
