import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Viewer

// The caption dialog's field; the draft refuses an edit past its limit.
QuorTextField {
    id: field
    required property CaptionDraft draft

    objectName: "captionField"
    text: draft.text
    onEdited: (value) => field.draft.text = value
    placeholder: "Bro thought he could drive 😭"
    capitalization: "sentences"
    submitLabel: "done"
    supportingText: draft.remainingText
    singleLine: false
    minLines: 1
    maxLines: 3
    cornerRadius: 12
    textStyle: Fonts.style("Manrope-Regular", 16, 24, 0)
    textColor: Theme.ivory
    chipBackground: Theme.raised
}
