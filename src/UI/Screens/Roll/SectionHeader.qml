import QtQuick
import Brelic.Theme
import Brelic.Components

// The title of a day (or of the uploads) in the roll's timeline.
Item {
    id: root
    property string label

    implicitWidth: 350
    implicitHeight: 18 + title.implicitHeight + 6

    QuorText {
        id: title
        objectName: "sectionLabel"
        y: 18
        width: root.width
        text: root.label
        style: Fonts.style("CormorantGaramond-MediumItalic", 22, 26, 0)
        color: Theme.ivory
        elide: Text.ElideRight
    }
}
