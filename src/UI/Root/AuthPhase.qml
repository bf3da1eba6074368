import QtQuick
import Brelic.Screens.Account

// Sign-in as the root view shows it; loaded by its address only when its
// phase comes, so a signed-in start never reads it.
AuthScreen {
    // The switch to the shell comes from the current user alone.
    onSignedIn: {}
}
