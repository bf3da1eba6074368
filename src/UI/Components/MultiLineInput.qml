import QtQuick
import Brelic.Theme
import Brelic.Components

// The text field's multi-line input: it grows with its lines from `minLines`
// to `lineLimit`, then scrolls. Like the field, it shows `ownerText` and
// offers each edit through `edited`.
Flickable {
    id: flick

    property string ownerText
    property quorTextStyle textStyle
    property color textColor
    property int textAlignment
    property int hints
    property int minLines
    property int lineLimit
    property real lineSpacing

    signal edited(string text)
    signal submit()

    readonly property real lineStep: edit.lineCount > 0 ? edit.contentHeight / edit.lineCount
                                                         : Fonts.naturalLineHeight(textStyle.face, textStyle.size)
    readonly property int shownLines: Math.min(lineLimit, Math.max(minLines, edit.lineCount))
    property alias text: edit.text
    // The spacing also follows the last line; only the space between
    // lines counts, so the box does not grow by it.
    implicitHeight: shownLines * lineStep - lineSpacing
    height: implicitHeight
    contentWidth: width
    contentHeight: edit.contentHeight
    clip: true
    interactive: edit.lineCount > lineLimit
    activeFocusOnTab: false
    function ensureVisible(r) {
        if (contentY >= r.y) contentY = r.y
        else if (contentY + height <= r.y + r.height) contentY = r.y + r.height - height
    }
    // Focus of the edit stands for the field's focus.
    readonly property bool fieldFocus: edit.activeFocus
    function focusInput() { edit.forceActiveFocus() }
    // Not from inside the edit's own change: the edit would go on
    // with the keystroke on the text it had.
    Timer {
        id: deferredSync
        interval: 0
        onTriggered: flick.syncText()
    }
    property bool editing: false
    function showText() {
        if (editing)
            deferredSync.restart()
        else
            syncText()
    }
    function syncText() {
        if (edit.text === flick.ownerText)
            return
        var at = edit.cursorPosition
        edit.text = flick.ownerText
        edit.cursorPosition = Math.min(at, edit.length)
    }
    onOwnerTextChanged: if (edit.text !== flick.ownerText) flick.showText()

    TextEdit {
        id: edit
        objectName: "input"
        width: flick.width
        // Until the owner's text is in, a change is the line spacing
        // formatting the empty document, not an edit.
        property bool started: false
        Component.onCompleted: {
            text = flick.ownerText
            started = true
        }
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        font: Fonts.font(flick.textStyle.face, flick.textStyle.size, flick.textStyle.tracking)
        color: flick.textColor
        selectionColor: Theme.withOpacity(Theme.gold, 0.4)
        selectedTextColor: flick.textColor
        cursorDelegate: Rectangle { width: 2; color: Theme.gold; visible: edit.activeFocus && edit.cursorVisible }
        horizontalAlignment: flick.textAlignment
        inputMethodHints: flick.hints
        onCursorRectangleChanged: flick.ensureVisible(cursorRectangle)
        TextLineSpacing {
            document: edit.textDocument
            spacing: flick.lineSpacing
        }
        onTextChanged: {
            if (!started || text === flick.ownerText)
                return
            flick.editing = true
            flick.edited(text)
            flick.editing = false
        }
        Keys.onReturnPressed: function(event) { event.accepted = false; flick.submit() }
    }
}
