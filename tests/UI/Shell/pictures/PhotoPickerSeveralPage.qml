import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Shell
import Brelic.ImageFixtures

// The photo library over a roll, several photos chosen: each chosen tile
// shows its place in the choice, and "Add" counts them.
Rectangle {
    id: page
    width: 390
    height: 844
    color: Theme.ink
    property int settleMs: 3000

    QuorTopBar { width: parent.width; title: "Porto nights" }

    PhotoPicker {
        id: picker
        multiple: true
        folder: ImageFixtures.libraryFolder()
    }
    Connections {
        target: picker.sheet ? picker.sheet.library : null
        function onLoaded() {
            const library = picker.sheet.library
            library.toggle(4)
            library.toggle(0)
            library.toggle(2)
        }
    }
    Component.onCompleted: picker.open()
}
