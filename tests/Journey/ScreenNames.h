/*
 * Gives the journeys one shared set of strings for picking items out of the running window. A
 * constant goes to WindowDriver, whose item() compares it with each objectName by exact,
 * case-sensitive equality while walking the visual tree breadth first. A spelling that differs
 * from the QML therefore still compiles, and shows up only when a wait times out and a tap returns
 * false. The namespaces sort the names for the reader but do not narrow the search: equal strings
 * from two tables find the same items. Being inline, each constant is one object per program
 * however many sources include it.
 */
#pragma once

// The objectNames the journeys find items by, one table per screen, as the
// screens' QML names them. A name that ends in "_" is followed by an id.
#include <QString>

namespace brelic::testing::names {

// The window's content: the shell, its tabs and its routes.
namespace root {
inline const QString mainShell = QStringLiteral("mainShell");
inline const QString tabBar = QStringLiteral("tabBar");
inline const QString tabContent = QStringLiteral("tabContent");
inline const QString homeTabScreen = QStringLiteral("homeTabScreen");
// Append the id before a lookup: with id "7" the name is "route_7". The bare prefix is no
// wildcard, since item() compares whole names.
inline const QString route_ = QStringLiteral("route_");
// The screens the pushed routes show, one per route kind.
inline const QString joinGroupScreen = QStringLiteral("joinGroupScreen");
// A screen's name also serves as a scope: within(groupScreen, name) waits until this item is shown
// and then searches only beneath it, so an item of the same name on another screen cannot answer.
inline const QString groupScreen = QStringLiteral("groupScreen");
inline const QString groupSettingsScreen = QStringLiteral("groupSettingsScreen");
inline const QString membersScreen = QStringLiteral("membersScreen");
inline const QString createGroupScreen = QStringLiteral("createGroupScreen");
} // namespace root

// The shell's layers: tab buttons, dialogs, the system sheets and the photo picker.
namespace shell {
inline const QString tab_ = QStringLiteral("tab_");
inline const QString dialogCard = QStringLiteral("dialogCard");
inline const QString dialogTitle = QStringLiteral("dialogTitle");
inline const QString dialogMessage = QStringLiteral("dialogMessage");
// This and confirmFilledButton are separate names, so a tap has to ask for the one on screen.
// Asking for the other waits the full 10 seconds and returns false.
inline const QString confirmTextButton = QStringLiteral("confirmTextButton");
inline const QString confirmFilledButton = QStringLiteral("confirmFilledButton");
inline const QString dismissButton = QStringLiteral("dismissButton");
// tap() checks that its target is shown, not that it is uncovered. The click goes to the window at
// the target's centre, so an item under another layer can still give true while the layer above
// gets the click.
inline const QString systemDim = QStringLiteral("systemDim");
inline const QString accountChooser = QStringLiteral("accountChooser");
inline const QString chooserCancel = QStringLiteral("chooserCancel");
inline const QString sharePanel = QStringLiteral("sharePanel");
inline const QString shareClose = QStringLiteral("shareClose");
inline const QString pickerPanel = QStringLiteral("pickerPanel");
inline const QString pickerGrid = QStringLiteral("pickerGrid");
inline const QString pickerAdd = QStringLiteral("pickerAdd");
inline const QString photoLibrarySheet = QStringLiteral("photoLibrarySheet");
inline const QString libraryTile_ = QStringLiteral("libraryTile_");
inline const QString order = QStringLiteral("order");
} // namespace shell

// Controls every screen uses.
namespace components {
inline const QString backButton = QStringLiteral("backButton");
} // namespace components

// Sign-in and the introduction.
namespace account {
inline const QString onboardingScreen = QStringLiteral("onboardingScreen");
// item() falls back to a hidden match, so a non-null result does not prove this is on screen. Use
// waitFor() or shown() for that.
inline const QString authError = QStringLiteral("authError");
// The same string as rolls::nameField and roll::nameField. While more than one is in the tree, the
// first shown match wins, so narrow the search with within() or a `from` item.
inline const QString nameField = QStringLiteral("nameField");
inline const QString emailField = QStringLiteral("emailField");
inline const QString passwordField = QStringLiteral("passwordField");
inline const QString forgotPassword = QStringLiteral("forgotPassword");
inline const QString googleButton = QStringLiteral("googleButton");
inline const QString guestButton = QStringLiteral("guestButton");
inline const QString modeSwitch = QStringLiteral("modeSwitch");
// passIntroduction() taps this name three times, once per page, so it has to be found on all three
// pages. The first tap that fails ends the walk with false.
inline const QString primaryButton = QStringLiteral("primaryButton");
inline const QString submitButton = QStringLiteral("submitButton");
inline const QString useEmailButton = QStringLiteral("useEmailButton");
} // namespace account

// The rolls list.
namespace home {
inline const QString newRollButton = QStringLiteral("newRollButton");
inline const QString inviteCodeButton = QStringLiteral("inviteCodeButton");
inline const QString rollCard_ = QStringLiteral("rollCard_");
} // namespace home

// The new-roll and join screens.
namespace rolls {
inline const QString nameField = QStringLiteral("nameField");
inline const QString coverTap = QStringLiteral("coverTap");
inline const QString coverImage = QStringLiteral("coverImage");
inline const QString createButton = QStringLiteral("createButton");
inline const QString chipCode = QStringLiteral("chipCode");
inline const QString codeField = QStringLiteral("codeField");
inline const QString scanButton = QStringLiteral("scanButton");
inline const QString previewName = QStringLiteral("previewName");
inline const QString joinButton = QStringLiteral("joinButton");
} // namespace rolls

// The roll, its bars and its settings.
namespace roll {
inline const QString groupHeader = QStringLiteral("groupHeader");
inline const QString groupName = QStringLiteral("groupName");
inline const QString membersButton = QStringLiteral("membersButton");
inline const QString settingsButton = QStringLiteral("settingsButton");
inline const QString emptyRoll = QStringLiteral("emptyRoll");
inline const QString hero_ = QStringLiteral("hero_");
inline const QString pending_ = QStringLiteral("pending_");
inline const QString selectionBar = QStringLiteral("selectionBar");
inline const QString clearButton = QStringLiteral("clearButton");
inline const QString bottomBar = QStringLiteral("bottomBar");
// Equal to camera::shutter, so with both in the tree the lookup needs a parent to tell them apart.
inline const QString shutter = QStringLiteral("shutter");
inline const QString pickerButton = QStringLiteral("pickerButton");
inline const QString viewerLoader = QStringLiteral("viewerLoader");
inline const QString membersRow = QStringLiteral("membersRow");
inline const QString detailsRow = QStringLiteral("detailsRow");
inline const QString nameField = QStringLiteral("nameField");
inline const QString leaveRow = QStringLiteral("leaveRow");
inline const QString deleteRow = QStringLiteral("deleteRow");
} // namespace roll

// The members screen.
namespace members {
inline const QString memberList = QStringLiteral("memberList");
inline const QString memberRow_ = QStringLiteral("memberRow_");
// For one member's button, search from that row, as in within(memberRow_ + id, menuButton).
// Without a row, the first shown match in the window is taken, whoever it belongs to.
inline const QString menuButton = QStringLiteral("menuButton");
inline const QString removeItem = QStringLiteral("removeItem");
inline const QString inviteCode = QStringLiteral("inviteCode");
} // namespace members

// The photo viewer.
namespace viewer {
inline const QString pager = QStringLiteral("pager");
inline const QString zoomable_ = QStringLiteral("zoomable_");
inline const QString topControls = QStringLiteral("topControls");
inline const QString closeButton = QStringLiteral("closeButton");
inline const QString moreButton = QStringLiteral("moreButton");
inline const QString moreMenu = QStringLiteral("moreMenu");
inline const QString bottomControls = QStringLiteral("bottomControls");
inline const QString caption = QStringLiteral("caption");
inline const QString reaction_ = QStringLiteral("reaction_");
inline const QString count = QStringLiteral("count");
} // namespace viewer

// The camera, its access gate and the review.
namespace camera {
inline const QString cameraFlow = QStringLiteral("cameraFlow");
inline const QString cameraGate = QStringLiteral("cameraGate");
inline const QString gateButton = QStringLiteral("gateButton");
inline const QString allowAccess = QStringLiteral("allowAccess");
inline const QString cameraContent = QStringLiteral("cameraContent");
inline const QString viewfinderModel = QStringLiteral("viewfinderModel");
inline const QString shutter = QStringLiteral("shutter");
inline const QString closeButton = QStringLiteral("closeButton");
inline const QString reviewScreen = QStringLiteral("reviewScreen");
// typeInto() taps the field and then sends the keys to the window, so they reach whatever holds
// focus. It does not clear text that is already there.
inline const QString captionInput = QStringLiteral("captionInput");
inline const QString shareButton = QStringLiteral("shareButton");
} // namespace camera

// The profile.
namespace profile {
inline const QString credit = QStringLiteral("credit");
inline const QString photoLink = QStringLiteral("photoLink");
inline const QString photoLinkText = QStringLiteral("photoLinkText");
inline const QString signOutButton = QStringLiteral("signOutButton");
} // namespace profile

} // namespace brelic::testing::names
