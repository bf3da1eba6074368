import QtQuick
import Brelic.Theme
import Brelic.Shell

// The window's content: Ink, the current phase (loading, introduction,
// sign-in, signed-in shell) cross-fading over 0.25 s, full-screen covers, the
// app-wide dialogs and snackbar, and the system layer on top of everything.
FocusScope {
    id: rootView
    objectName: "rootView"
    required property RootViewModel root
    readonly property Overlays overlays: appOverlays
    readonly property SystemLayer systemLayer: system
    // Phase values in their order: loading, onboarding, auth, home.
    readonly property int phase: root.phase

    width: 390
    height: 844
    focus: true

    Overlays { id: appOverlays }
    SystemLayer { id: system }

    // One back press goes back one step, from the front: the system sheet,
    // then the newest menu or cover, then one pushed screen. A dialog blocks
    // it. True when a cover went back or a screen was popped.
    function back() {
        if (systemView.shown) {
            systemView.dismiss()
            return false
        }
        if (appOverlays.hasDialog)
            return false
        if (!FrontLayers.isEmpty())
            return FrontLayers.back()
        const shell = homeLayer.item
        return shell ? shell.back(false) : false
    }
    function isBackKey(event) {
        return event.key === Qt.Key_Escape || event.key === Qt.Key_Back || event.matches(StandardKey.Back)
            || (event.key === Qt.Key_Left && event.modifiers === Qt.AltModifier)
    }
    // The keys reach the root view from whichever item has the keyboard (the
    // viewer, a text field, a cover) unless that item takes them itself.
    Keys.onPressed: (event) => {
        if (isBackKey(event)) {
            event.accepted = true
            rootView.back()
        }
    }
    // The same keys while the keyboard is nowhere in the root view.
    Shortcut {
        sequences: ["Alt+Left", "Escape", "Back", StandardKey.Back]
        context: Qt.WindowShortcut
        enabled: !rootView.activeFocus
        onActivated: rootView.back()
    }
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: rootView.back()
    }

    Rectangle { anchors.fill: parent; color: Theme.ink }

    component PhaseLayer: Loader {
        property int phase
        // A phase shown only on some starts names its screen by address with
        // the properties it is made with, so it is read only once it comes.
        property url screen
        property var screenProperties: ({})
        readonly property bool current: rootView.phase === phase
        anchors.fill: parent
        active: current || opacity > 0
        opacity: current ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }

        readonly property bool byAddress: String(screen) !== ""
        onActiveChanged: {
            if (!byAddress)
                return
            // Dropped on the way out, so a later visit makes it afresh with its properties.
            if (active)
                setSource(screen, screenProperties)
            else
                setSource("")
        }
        Component.onCompleted: if (byAddress && active) setSource(screen, screenProperties)
    }

    PhaseLayer {
        id: onboardingLayer
        objectName: "onboardingLayer"
        phase: 1
        screen: Qt.resolvedUrl("OnboardingPhase.qml")
        screenProperties: ({ root: rootView.root })
    }
    PhaseLayer {
        id: authLayer
        objectName: "authLayer"
        phase: 2
        screen: Qt.resolvedUrl("AuthPhase.qml")
        screenProperties: ({ overlays: appOverlays })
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
