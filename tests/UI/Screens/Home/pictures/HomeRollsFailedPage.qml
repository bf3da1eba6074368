import QtQuick
import Brelic.ImageFixtures
import Brelic.Screens.Home
import "HomeFixtureRolls.js" as Fixture

// Three rolls; two uploads failed and three wait, so only the failure box shows.
HomeView {
    property int settleMs: 2600
    userName: "Maya Rao"
    userPhotoUrl: ImageFixtures.url("face3")
    isLoading: false
    rollCount: 3
    failedCount: 2
    pendingCount: 3
    rolls: RollListModel { Component.onCompleted: show(Fixture.threeRolls(ImageFixtures.url)) }
}
