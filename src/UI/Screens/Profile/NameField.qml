import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Profile

// The name dialog's one field.
QuorTextField {
    id: field
    required property NameDraft draft

    objectName: "nameField"
    text: draft.name
    onEdited: (value) => field.draft.name = value
    capitalization: "words"
    submitLabel: "done"
    supportingText: "This is what your friends see on your photos"
    singleLine: true
    minLines: 1
    maxLines: 1
    cornerRadius: 12
    textStyle: Fonts.style("Manrope-Regular", 16, 24, 0)
    textColor: Theme.ivory
    chipBackground: Theme.raised
}
