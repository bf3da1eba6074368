import QtQuick
import Brelic.Shell
import Brelic.Screens.Account

// The introduction as the root view shows it; loaded by its address only when
// its phase comes, so a signed-in start never reads it.
OnboardingScreen {
    id: phase
    required property RootViewModel root
    onFinished: phase.root.finishOnboarding()
}
