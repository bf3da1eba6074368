.pragma library

// Rolls as the list model's maps, covers and faces from the fixture server.
function threeRolls(url) {
    const now = Date.now()
    return [
        { rollId: "goa", name: "Goa, December", coverPhotoUrl: url("landscape"), photoCount: 128, memberCount: 6,
          lastActivityAt: now - 20000, recentMemberPhotos: [url("face1"), url("face2"), url("face3"), url("face1"), url("face2")] },
        { rollId: "porto", name: "Porto weekend", coverPhotoUrl: url("portrait"), photoCount: 1, memberCount: 1,
          lastActivityAt: now - 3 * 3600000 - 1000, recentMemberPhotos: [url("face2")] },
        { rollId: "lisbon", name: "Lisbon", photoCount: 0, memberCount: 2,
          lastActivityAt: now - 26 * 3600000, recentMemberPhotos: [] },
    ]
}
