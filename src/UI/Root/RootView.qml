import QtQuick
import Brelic.Theme
import Brelic.Shell
import Brelic.Screens.Account

// The window's content: Ink, the current phase (loading, introduction,
// sign-in, signed-in shell) cross-fading over 0.25 s, full-screen covers, the
// app-wide dialogs and snackbar, and the system layer on top of everything.
Item {
    id: rootView
    objectName: "rootView"
    required property RootViewModel root
    readonly property Overlays overlays: appOverlays
    readonly property SystemLayer systemLayer: system
    // Phase values in their order: loading, onboarding, auth, home.
    readonly property int phase: root.phase

    width: 390
    height: 844

    Overlays { id: appOverlays }
    SystemLayer { id: system }

    // Back pops one pushed screen, and only when nothing covers the screens.
    function back() {
        if (systemView.shown) {
            systemView.dismiss()
            return false
        }
        const covered = appOverlays.hasDialog || coverLayer.visibleChildren.length > 0
        const shell = homeLayer.item
        return shell ? shell.back(covered) : false
    }
    Shortcut {
        sequences: ["Alt+Left", "Escape", StandardKey.Back]
        context: Qt.WindowShortcut
        onActivated: rootView.back()
    }
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: rootView.back()
    }

    Rectangle { anchors.fill: parent; color: Theme.ink }

    component PhaseLayer: Loader {
        property int phase
        readonly property bool current: rootView.phase === phase
        anchors.fill: parent
        active: current || opacity > 0
        opacity: current ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
    }

    PhaseLayer {
        id: onboardingLayer
        objectName: "onboardingLayer"
        phase: 1
        sourceComponent: OnboardingScreen {
            onFinished: rootView.root.finishOnboarding()
        }
    }
    PhaseLayer {
        id: authLayer
        objectName: "authLayer"
        phase: 2
        sourceComponent: AuthScreen {
            overlays: appOverlays
            // The switch to the shell comes from the current user alone.
            onSignedIn: {}
        }
    }
    PhaseLayer {
        id: homeLayer
        objectName: "homeLayer"
        phase: 3
        sourceComponent: MainShell {
            root: rootView.root
            overlays: appOverlays
        }
    }

    Item {
        id: coverLayer
        objectName: "coverLayer"
        anchors.fill: parent
        Component.onCompleted: ShellLayers.coverLayer = coverLayer
    }

    OverlayHost {
        anchors.fill: parent
        overlays: appOverlays
    }

    SystemLayerView {
        id: systemView
        systemLayer: system
    }
}
