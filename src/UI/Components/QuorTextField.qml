import QtQuick
import Brelic.Theme
import Brelic.Components

// The one text-entry control: a rounded box whose label sits inside while idle
// and empty and rides the top border as a chip once focused or filled.
Column {
    id: root

    // Optional texts: an empty string means absent.
    property string label
    property string text
    property string placeholder
    property bool isSecure: false
    // "default", "emailAddress", "url", "number", "phone".
    property string keyboard: "default"
    // "sentences", "words", "characters", "none".
    property string capitalization: "sentences"
    // "return", "done", "go", "next", "search", "send".
    property string submitLabel: "return"
    property string supportingText
    property bool singleLine: true
    property int minLines: 1
    property int maxLines: 1
    property real cornerRadius: 16
    property quorTextStyle textStyle: Fonts.style("Manrope-Regular", 16, 24, 0)
    property color textColor: Theme.ivory
    property int textAlignment: Text.AlignLeft
    property color chipBackground: Theme.ink
    default property alias trailing: trailingSlot.data

    // The field shows `text` and nothing else: an edit is offered through
    // `edited` and shows once the owner writes it back into `text`; an edit the
    // owner does not take is undone. `text` is never assigned from inside, so a
    // binding to the owner's state holds.
    signal edited(string text)
    signal submit()

    // The loaded input, untyped: its two kinds share these members.
    readonly property var field: input.item
    readonly property bool focused: field ? field.fieldFocus : false
    readonly property bool floating: focused || text.length > 0
    readonly property string prompt: (floating || label.length === 0) ? placeholder : label
    readonly property bool autocorrection: !(keyboard === "emailAddress" || isSecure)
    readonly property string kind: isSecure ? "secure" : (singleLine ? "single" : "multi")
    readonly property int lineLimit: Math.max(minLines, maxLines)
    readonly property real lineSpacing: Fonts.lineSpacing(textStyle.face, textStyle.size, textStyle.lineHeight)
    readonly property Item inputItem: input.item as Item

    function forceInputFocus() {
        if (field)
            field.focusInput()
    }

    function acceptEdit(value) {
        root.edited(value)
        if (field && field.text !== root.text)
            field.showText(root.text)
    }

    readonly property int hints: {
        var h = Qt.ImhNone
        if (keyboard === "emailAddress") h |= Qt.ImhEmailCharactersOnly
        else if (keyboard === "url") h |= Qt.ImhUrlCharactersOnly
        else if (keyboard === "number") h |= Qt.ImhDigitsOnly
        else if (keyboard === "phone") h |= Qt.ImhDialableCharactersOnly
        if (!autocorrection) h |= Qt.ImhNoPredictiveText
        if (capitalization === "none") h |= Qt.ImhNoAutoUppercase
        else if (capitalization === "characters") h |= Qt.ImhUppercaseOnly
        if (isSecure) h |= Qt.ImhSensitiveData | Qt.ImhHiddenText
        return h
    }
    readonly property int enterKeyType: ({ "done": Qt.EnterKeyDone, "go": Qt.EnterKeyGo, "next": Qt.EnterKeyNext,
                                           "search": Qt.EnterKeySearch, "send": Qt.EnterKeySend })[submitLabel]
                                        || Qt.EnterKeyReturn

    width: 320
    spacing: 4

    Item {
        id: box
        objectName: "box"
        width: root.width
        height: Math.max(56, inputRow.contentHeight)

        ContinuousShape {
            objectName: "boxShape"
            anchors.fill: parent
            radius: root.cornerRadius
            fillColor: Theme.withOpacity(Theme.raised, root.focused ? 0.6 : 0.4)
            strokeColor: root.focused ? Theme.gold : Theme.withOpacity(Theme.gold, 0.35)
            strokeWidth: root.focused ? 2 : 1
        }

        // A tap anywhere on the box focuses the input; the trailing views sit above it.
        MouseArea {
            objectName: "boxTapArea"
            anchors.fill: parent
            onPressed: function(mouse) { root.forceInputFocus(); mouse.accepted = false }
        }

        // The input row: 16 points before, 12 after, 16 above and below only
        // when multi-line; the input takes what the trailing views leave.
        Item {
            id: inputRow
            readonly property real vpad: root.singleLine ? 0 : 16
            readonly property real contentHeight: Math.max(root.inputItem ? root.inputItem.implicitHeight : 0,
                                                           trailingSlot.implicitHeight) + 2 * vpad
            x: 16
            width: root.width - 16 - 12
            height: box.height

            Item {
                id: inputHolder
                width: inputRow.width - (trailingSlot.implicitWidth > 0 ? trailingSlot.implicitWidth + 8 : 0)
                height: inputRow.height

                Loader {
                    id: input
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    sourceComponent: root.kind === "multi" ? multiLine : singleLineInput
                }
                QuorText {
                    objectName: "prompt"
                    y: input.y
                    width: parent.width
                    visible: root.text.length === 0 && root.prompt.length > 0
                    text: root.prompt
                    style: root.textStyle
                    color: Theme.muted
                    elide: Text.ElideRight
                    horizontalAlignment: root.textAlignment
                }
            }
            Row {
                id: trailingSlot
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
            }
        }

        Rectangle {
            objectName: "chip"
            visible: root.label.length > 0 && root.floating
            x: 12
            y: -8
            width: chipText.implicitWidth + 8
            height: chipText.implicitHeight
            color: root.chipBackground
            Text {
                id: chipText
                x: 4
                text: root.label
                textFormat: Text.PlainText
                font: Fonts.font("Manrope-Regular", 12)
                color: root.focused ? Theme.gold : Theme.muted
            }
            MouseArea {
                anchors.fill: parent
                onPressed: root.forceInputFocus()
            }
        }
    }

    QuorText {
        objectName: "supporting"
        visible: root.supportingText.length > 0
        x: 16
        width: root.width - 32
        text: root.supportingText
        style: Fonts.style("Manrope-Regular", 13, 18, 0)
        color: Theme.muted
        wrapMode: Text.Wrap
    }

    Component {
        id: singleLineInput
        TextInput {
            id: singleInput
            objectName: "input"
            readonly property bool fieldFocus: activeFocus
            function focusInput() { forceActiveFocus() }
            // The caret stays where it was when the owner rewrites the text.
            function showText(t) {
                var at = cursorPosition
                text = t
                cursorPosition = Math.min(at, length)
            }
            // Set by hand, not bound: a binding would put the caret back to
            // the start whenever the owner rewrites the text.
            Component.onCompleted: text = root.text
            echoMode: root.isSecure ? TextInput.Password : TextInput.Normal
            // The default mask, U+25CF, is missing from the app's faces.
            passwordCharacter: "\u2022"
            font: Fonts.font(root.textStyle.face, root.textStyle.size, root.textStyle.tracking)
            color: root.textColor
            selectionColor: Theme.withOpacity(Theme.gold, 0.4)
            selectedTextColor: root.textColor
            cursorDelegate: Rectangle { width: 2; color: Theme.gold; visible: singleInput.activeFocus && singleInput.cursorVisible }
            horizontalAlignment: root.textAlignment
            inputMethodHints: root.hints
            EnterKey.type: root.enterKeyType
            clip: true
            onTextEdited: root.acceptEdit(text)
            onAccepted: root.submit()
            Connections {
                target: root
                function onTextChanged() { if (singleInput.text !== root.text) singleInput.showText(root.text) }
            }
        }
    }

    Component {
        id: multiLine
        MultiLineInput {
            ownerText: root.text
            textStyle: root.textStyle
            textColor: root.textColor
            textAlignment: root.textAlignment
            hints: root.hints
            minLines: root.minLines
            lineLimit: root.lineLimit
            lineSpacing: root.lineSpacing
            onEdited: (value) => root.acceptEdit(value)
            onSubmit: root.submit()
        }
    }
}
