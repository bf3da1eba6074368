import QtQuick
import Brelic.ImageFixtures
import Brelic.Screens.Home
import "HomeFixtureRolls.js" as Fixture

// Nothing failed, one photo waits: the pending banner.
HomeView {
    property int settleMs: 2600
    userName: "Maya Rao"
    isLoading: false
    rollCount: 3
    failedCount: 0
    pendingCount: 1
    rolls: RollListModel { Component.onCompleted: show(Fixture.threeRolls(ImageFixtures.url)) }
}
