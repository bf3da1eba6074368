import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Shell
import Brelic.ImageFixtures

// The photo library asked for one photo (a cover, a profile photo): no
// badges, a tap picks.
Rectangle {
    id: page
    width: 390
    height: 844
    color: Theme.ink
    property int settleMs: 3000

    QuorTopBar { width: parent.width; title: "New roll" }

    PhotoPicker {
        id: picker
        folder: ImageFixtures.libraryFolder()
    }
    Component.onCompleted: picker.open()
}
