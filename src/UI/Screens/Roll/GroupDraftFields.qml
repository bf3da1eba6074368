import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Screens.Roll

// The edit dialog's fields: the roll's name and its description.
Column {
    id: fields
    required property GroupDraft draft

    spacing: 12

    QuorTextField {
        objectName: "nameField"
        width: fields.width
        label: "Roll name"
        text: fields.draft.name
        onEdited: (value) => fields.draft.name = value
        capitalization: "words"
        submitLabel: "done"
        singleLine: true
        minLines: 1
        maxLines: 1
        cornerRadius: 12
        textStyle: Fonts.style("Manrope-Regular", 16, 24, 0)
        textColor: Theme.ivory
        chipBackground: Theme.raised
    }
    QuorTextField {
        objectName: "descriptionField"
        width: fields.width
        label: "Description"
        placeholder: "Optional"
        text: fields.draft.description
        onEdited: (value) => fields.draft.description = value
        capitalization: "sentences"
        submitLabel: "done"
        singleLine: false
        minLines: 1
        maxLines: 3
        cornerRadius: 12
        textStyle: Fonts.style("Manrope-Regular", 16, 24, 0)
        textColor: Theme.ivory
        chipBackground: Theme.raised
    }
}
