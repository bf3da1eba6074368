import QtQuick
import Brelic.Theme
import Brelic.ImageFixtures
import Brelic.Screens.Roll

// A section label, a hero, and tiles in each state: plain, starred, with
// reactions, selecting, selected; pending tiles uploading, full, failed.
Rectangle {
    property int settleMs: 2600
    color: Theme.ink

    readonly property real cell: (width - 40 - 12) / 3

    Column {
        x: 20
        width: parent.width - 40
        spacing: 6
        SectionHeader { width: parent.width; label: "TODAY" }
        HeroTile {
            width: parent.width
            imageUrl: ImageFixtures.url("landscape")
            starCount: 2
            uploaderName: "Maya Lind"
        }
        Row {
            spacing: 6
            PhotoTile { width: cell; thumbnailUrl: ImageFixtures.url("portrait") }
            PhotoTile { width: cell; thumbnailUrl: ImageFixtures.url("face1"); isFavorite: true }
            PhotoTile { width: cell; thumbnailUrl: ImageFixtures.url("face2"); totalReactions: 3; isFavorite: true }
        }
        Row {
            spacing: 6
            PhotoTile { width: cell; thumbnailUrl: ImageFixtures.url("face3"); isSelecting: true; totalReactions: 3; isFavorite: true }
            PhotoTile { width: cell; thumbnailUrl: ImageFixtures.url("landscape"); isSelecting: true; isSelected: true }
            PhotoTile { width: cell; thumbnailUrl: ImageFixtures.url("missing"); totalReactions: 12 }
        }
        SectionHeader { width: parent.width; label: "Uploading" }
        Row {
            spacing: 6
            PendingTile { width: cell; localUri: ImageFixtures.localUrl("landscape"); progress: 0.35 }
            PendingTile { width: cell; localUri: ImageFixtures.localUrl("landscape"); progress: 1.4 }
            PendingTile { width: cell; localUri: ImageFixtures.localUrl("landscape"); progress: 0.5; isFailed: true }
        }
    }
}
