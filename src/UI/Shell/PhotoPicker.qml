import QtQuick
import Brelic.Theme

// The photo library of the desktop: a sheet over the whole window showing the
// library folder's images, newest first. `picked` carries the chosen photos'
// file URLs in the order chosen: one, or with `multiple` up to `maximum`.
// Cancel picks nothing and emits nothing. The sheet is built only when
// opened, so one that cannot be built leaves the screen working and tells
// the person instead.
Item {
    id: picker
    property bool multiple: false
    property string title: multiple ? "Choose photos" : "Choose a photo"
    readonly property int maximum: 100
    // The folder shown; empty: the app's photo library (the Pictures folder).
    property string folder: ""
    // What draws the library.
    property url sheetUrl: Qt.resolvedUrl("PhotoLibrarySheet.qml")
    signal picked(var urls) // a list of file URLs

    readonly property bool isOpen: layer.sheet !== null || layer.failure !== ""
    // The library sheet while it is shown (or leaving), else null.
    readonly property var sheet: layer.sheet

    function open() {
        if (isOpen)
            return
        layer.returnFocusTo = picker.Window.activeFocusItem
        const component = Qt.createComponent(picker.sheetUrl)
        const sheet = component.status === Component.Ready
                ? component.createObject(layer, { title: picker.title, multiple: picker.multiple, folder: picker.folder })
                : null
        if (!sheet) {
            const error = component.status === Component.Error ? component.errorString() : ""
            const why = error !== "" ? error : "the sheet could not be made"
            console.warn("The photo library cannot be shown:", why)
            layer.failure = why
        } else {
            sheet.chosen.connect(function(urls) { picker.picked(urls) })
            sheet.gone.connect(function() { layer.dropSheet(sheet) })
            layer.sheet = sheet
        }
        layer.forceActiveFocus()
    }

    // Over every screen, cover and dialog of the window while open.
    FocusScope {
        id: layer
        objectName: "photoPickerLayer"
        parent: picker.Window.window ? picker.Window.window.contentItem : picker
        anchors.fill: parent
        z: 10000
        visible: picker.isOpen

        // The open PhotoLibrarySheet; typed loosely, so a sheet that cannot
        // load leaves this file loadable.
        property var sheet: null
        property string failure: ""
        property Item returnFocusTo: null

        function dismiss() {
            if (sheet)
                sheet.cancel()
            else
                closeFailure()
        }
        function dropSheet(which) {
            which.destroy()
            if (sheet === which) {
                sheet = null
                giveFocusBack()
            }
        }
        function closeFailure() {
            failure = ""
            giveFocusBack()
        }
        function giveFocusBack() {
            if (returnFocusTo)
                returnFocusTo.forceActiveFocus()
            returnFocusTo = null
        }

        // Back keys close the picker, not the screen beneath it.
        Keys.onShortcutOverride: (event) => {
            event.accepted = event.key === Qt.Key_Escape || event.key === Qt.Key_Back
                    || (event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier))
        }
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back
                    || (event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier))) {
                event.accepted = true
                dismiss()
            }
        }
        // Nothing beneath takes a tap or the mouse's back button while open.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onClicked: (mouse) => { if (mouse.button === Qt.BackButton) layer.dismiss() }
        }

        // Shown when the sheet cannot be built; plain Qt Quick only, so it always can be.
        Rectangle {
            anchors.fill: parent
            visible: layer.failure !== ""
            color: Theme.withOpacity("#000000", 0.5)

            Rectangle {
                objectName: "pickerFailure"
                anchors.centerIn: parent
                width: parent.width - 64
                height: failureColumn.implicitHeight + 48
                radius: 20
                color: Theme.surface

                Column {
                    id: failureColumn
                    x: 24
                    y: 24
                    width: parent.width - 48
                    spacing: 10
                    QuorText {
                        width: parent.width
                        text: "Photos can't be shown"
                        style: Fonts.style("CormorantGaramond-SemiBold", 24, 28, 0)
                        color: Theme.ivory
                        wrapMode: Text.Wrap
                    }
                    QuorText {
                        objectName: "pickerFailureMessage"
                        width: parent.width
                        text: "The photo library could not be opened, so nothing was picked."
                        style: Fonts.style("Manrope-Regular", 14, 20, 0)
                        color: Theme.ivoryMuted
                        wrapMode: Text.Wrap
                    }
                    QuorText {
                        width: parent.width
                        text: layer.failure
                        style: Fonts.style("Manrope-Regular", 12, 16, 0)
                        color: Theme.muted
                        wrapMode: Text.Wrap
                        maximumLineCount: 6
                        elide: Text.ElideRight
                    }
                    Item {
                        width: parent.width
                        height: 44
                        QuorText {
                            objectName: "pickerFailureClose"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: "OK"
                            style: Fonts.style("Manrope-Bold", 16, 20, 0.1)
                            color: Theme.gold
                            MouseArea {
                                anchors.fill: parent
                                anchors.margins: -12
                                onClicked: layer.closeFailure()
                            }
                        }
                    }
                }
            }
        }
    }
}
