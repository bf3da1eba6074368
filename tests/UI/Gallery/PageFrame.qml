import QtQuick
import Brelic.Theme

// The ground every gallery page stands on: ink, 390 x 844, a title, and a
// column for the controls with 16 points of margin.
Rectangle {
    id: page
    property string title
    property int settleMs: -1
    // Faces the page shows missing on purpose (the pictures tool accepts their warning).
    property var missingFaces: []
    default property alias content: column.data
    property alias spacing: column.spacing

    width: 390
    height: 844
    color: Theme.ink

    Text {
        x: 16
        y: 14
        text: page.title
        textFormat: Text.PlainText
        font: Fonts.font("JetBrainsMono-Medium", 11, 1.0)
        color: Theme.gold
    }
    Column {
        id: column
        x: 16
        y: 40
        width: page.width - 32
        spacing: 6
    }
}
