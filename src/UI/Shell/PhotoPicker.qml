import QtQuick
import QtQuick.Dialogs
import QtCore

// The photo library on the desktop: an image file dialog. `picked` carries
// the chosen file URLs, at most 100, in the order chosen; cancelling picks nothing.
Item {
    id: picker
    property bool multiple: false
    property string title: multiple ? "Choose photos" : "Choose a photo"
    readonly property int maximum: 100
    signal picked(var urls) // a list of file URLs

    function open() { dialog.open() }

    FileDialog {
        id: dialog
        title: picker.title
        fileMode: picker.multiple ? FileDialog.OpenFiles : FileDialog.OpenFile
        nameFilters: ["Images (*.jpg *.jpeg *.png *.heic *.heif *.webp *.gif *.bmp *.tif *.tiff)"]
        currentFolder: StandardPaths.standardLocations(StandardPaths.PicturesLocation)[0]
        onAccepted: {
            const chosen = []
            const files = picker.multiple ? selectedFiles : [selectedFile]
            for (let i = 0; i < files.length && chosen.length < picker.maximum; ++i)
                chosen.push(files[i])
            picker.picked(chosen)
        }
    }
}
