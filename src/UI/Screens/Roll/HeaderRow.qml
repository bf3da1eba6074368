import QtQuick
import Brelic.Screens.Roll

// The roll's header row: cover, name, faces and the filter.
RollRow {
    id: row
    // The roll's GroupViewModel.
    property var group: null
    property var members: []

    signal back()
    signal openMembers()
    signal openSettings()
    signal openSlideshow()

    GroupHeader {
        objectName: "groupHeader"
        width: row.width
        hasGroup: row.group.state.hasGroup
        groupName: row.group.state.groupName
        photoCount: row.group.state.photoCount
        memberCount: row.group.state.memberCount
        myUid: row.group.state.myUid
        hasPhotos: row.group.state.photoTotal > 0
        members: row.members
        filterKind: row.group.state.filterKind
        filterUid: row.group.state.filterUid
        filterName: row.group.state.filterName
        onBack: row.back()
        onOpenMembers: row.openMembers()
        onOpenSettings: row.openSettings()
        onOpenSlideshow: row.openSlideshow()
        onFilterAll: row.group.setFilterAll()
        onFilterFavorites: row.group.setFilterFavorites()
        onFilterUploader: (uid, name) => row.group.setFilterUploader(uid, name)
    }
}
