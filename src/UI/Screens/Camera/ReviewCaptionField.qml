import QtQuick
import Brelic.Theme
import Brelic.Components

// The review's caption box: white text on a faint white fill, growing from one
// to three lines. It shows `text` and nothing else: each edit is offered
// through `edited`, and one the owner refuses is undone at once.
Item {
    id: root
    property string text
    property string placeholder: "Add a caption\u2026"
    property int maxLines: 3
    readonly property quorTextStyle textStyle: Fonts.style("Manrope-Regular", 16, 24, 0)
    readonly property real lineSpacing: Fonts.lineSpacing(textStyle.face, textStyle.size, textStyle.lineHeight)
    readonly property alias input: edit
    signal edited(string text)

    implicitWidth: 358
    implicitHeight: flick.height + 28

    ContinuousShape {
        objectName: "captionBox"
        anchors.fill: parent
        radius: 12
        fillColor: Qt.rgba(1, 1, 1, 0.1)
    }
    MouseArea {
        anchors.fill: parent
        onPressed: function(mouse) { edit.forceActiveFocus(); mouse.accepted = false }
    }

    Flickable {
        id: flick
        readonly property real lineStep: edit.lineCount > 0 ? edit.contentHeight / edit.lineCount
                                                             : Fonts.naturalLineHeight(root.textStyle.face, root.textStyle.size)
        readonly property int shownLines: Math.min(root.maxLines, Math.max(1, edit.lineCount))
        x: 16
        y: 14
        width: root.width - 32
        // Only the space between lines counts, so one line keeps its own height.
        height: shownLines * lineStep - (edit.lineCount > 0 ? root.lineSpacing : 0)
        contentWidth: width
        contentHeight: edit.contentHeight
        clip: true
        interactive: edit.lineCount > root.maxLines
        function ensureVisible(r) {
            if (contentY >= r.y) contentY = r.y
            else if (contentY + height <= r.y + r.height) contentY = r.y + r.height - height
        }

        // Not from inside the edit's own change: the edit would go on with the
        // keystroke on the text it had.
        property bool editing: false
        Timer {
            id: deferredSync
            interval: 0
            onTriggered: flick.syncText()
        }
        function syncText() {
            if (edit.text === root.text)
                return
            const at = edit.cursorPosition
            edit.text = root.text
            edit.cursorPosition = Math.min(at, edit.length)
        }

        TextEdit {
            id: edit
            objectName: "captionInput"
            width: flick.width
            Component.onCompleted: text = root.text
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font: Fonts.font(root.textStyle.face, root.textStyle.size, root.textStyle.tracking)
            color: "white"
            selectionColor: Qt.rgba(1, 1, 1, 0.3)
            selectedTextColor: "white"
            cursorDelegate: Rectangle { width: 2; color: "white"; visible: edit.activeFocus && edit.cursorVisible }
            onCursorRectangleChanged: flick.ensureVisible(cursorRectangle)
            TextLineSpacing {
                document: edit.textDocument
                spacing: root.lineSpacing
            }
            onTextChanged: {
                if (text === root.text)
                    return
                flick.editing = true
                root.edited(text)
                flick.editing = false
                if (text !== root.text)
                    deferredSync.restart()
            }
        }
    }

    Connections {
        target: root
        function onTextChanged() {
            if (edit.text === root.text)
                return
            if (flick.editing)
                deferredSync.restart()
            else
                flick.syncText()
        }
    }

    QuorText {
        objectName: "captionPrompt"
        x: flick.x
        y: flick.y
        width: flick.width
        visible: root.text.length === 0 && edit.text.length === 0
        text: root.placeholder
        style: root.textStyle
        color: Qt.rgba(1, 1, 1, 0.6)
        elide: Text.ElideRight
    }
}
