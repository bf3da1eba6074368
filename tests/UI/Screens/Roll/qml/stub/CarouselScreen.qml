import QtQuick
import Brelic.Shell

// Stands in for the viewer at its address: what the roll hands it, and close().
Item {
    objectName: "viewerStub"
    required property Overlays overlays
    property string groupId
    property string initialPhotoId
    property string filterRaw
    property bool startsInSlideshow
    signal close()
}
