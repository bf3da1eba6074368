import QtQuick
import QtQuick.Shapes
import Brelic.Theme
import Brelic.Components
import Brelic.Shell
import Brelic.Screens.Account

// The sign-in page: the print stack, the name and tagline, three ways in
// (Google, e-mail, guest) and, on request, the e-mail form. It never
// navigates: a successful sign-in changes the current user, which the root follows.
Item {
    id: screen
    objectName: "authScreen"
    required property Overlays overlays
    signal signedIn()

    property bool passwordVisible: false
    property bool emailFormOpen: false
    readonly property AuthViewModel viewModel: vm

    AuthViewModel { id: vm }

    // Reactions to one-shot outcomes (changes only, never the first value).
    property bool lastSignedIn: false
    property bool lastResetSent: false
    Connections {
        target: vm
        function onStateChanged() {
            if (vm.state.signedIn !== screen.lastSignedIn) {
                screen.lastSignedIn = vm.state.signedIn
                if (screen.lastSignedIn)
                    screen.signedIn()
            }
            if (vm.state.passwordResetSent !== screen.lastResetSent) {
                screen.lastResetSent = vm.state.passwordResetSent
                if (screen.lastResetSent)
                    screen.overlays.snack("Check your inbox for a reset link")
            }
        }
    }

    // 0 with the form closed, 1 with it open. Opening or closing moves it on
    // the design curve over 0.4 s: the print stack leaves upwards (or comes
    // back from the top) and the form rises in (or sinks out) while fading.
    property real formPresence: 0
    SequentialAnimation {
        id: formMotion
        objectName: "formMotion"
        NumberAnimation {
            target: screen
            property: "formPresence"
            to: screen.emailFormOpen ? 1 : 0
            duration: 400
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.designCurve
        }
        // The curve's end lands a hair short: settle exactly.
        PropertyAction { target: screen; property: "formPresence"; value: screen.emailFormOpen ? 1 : 0 }
    }
    function openForm(open) {
        if (open === screen.emailFormOpen)
            return
        // What leaves stays where it was drawn while it fades.
        formBlock.leftAt = formBlock.y
        waysInBlock.leftAt = waysInBlock.y
        screen.emailFormOpen = open
        formMotion.restart()
    }

    // The mode switch animates what it changes (0.2 s, ease-out); nothing else does.
    property bool switchingMode: false
    function switchMode() {
        screen.switchingMode = true
        vm.switchMode()
        screen.switchingMode = false
    }

    Rectangle { anchors.fill: parent; color: Theme.ink }
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: 0; centerY: 0; centerRadius: 500
                focalX: 0; focalY: 0; focalRadius: 0
                GradientStop { position: 0; color: "#1A1712" }
                GradientStop { position: 1; color: Theme.ink }
            }
            PathLine { x: screen.width; y: 0 }
            PathLine { x: screen.width; y: screen.height }
            PathLine { x: 0; y: screen.height }
            PathLine { x: 0; y: 0 }
        }
    }

    Flickable {
        id: scroller
        objectName: "authScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
        clip: true

        Item {
            id: column
            width: scroller.width
            height: Math.max(scroller.height, column.fixedHeight + 32)

            Column {
                id: content
                width: parent.width

                // Hero: the print stack, or a 72-point space while the form is open.
                Item {
                    id: hero
                    width: parent.width
                    height: 360 - 288 * screen.formPresence
                    Loader {
                        objectName: "printStackLoader"
                        // Made afresh each time the form closes, so the prints drop in again.
                        active: !screen.emailFormOpen || screen.formPresence < 1
                        width: parent.width
                        height: 360
                        opacity: 1 - screen.formPresence
                        transform: Translate { y: -360 * screen.formPresence }
                        sourceComponent: PrintStack {}
                    }
                }

                RiseIn {
                    delay: 0.5; distance: 18
                    width: parent.width
                    height: brand.implicitHeight
                    QuorText {
                        id: brand
                        objectName: "brand"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "Brelic"
                        style: Fonts.style("CormorantGaramond-MediumItalic", 64, 64, -1.2)
                        color: Theme.gold
                    }
                }
                Item { width: 1; height: 10 }
                RiseIn {
                    delay: 0.6; distance: 18
                    width: parent.width; height: 1
                    HairlineRule { width: 120; anchors.horizontalCenter: parent.horizontalCenter }
                }
                Item { width: 1; height: 10 }
                RiseIn {
                    delay: 0.65; distance: 18
                    width: parent.width
                    height: tagline.implicitHeight
                    QuorText {
                        id: tagline
                        x: 56
                        width: parent.width - 112
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: "One shared camera roll for the people you were with."
                        style: Fonts.style("Manrope-Regular", 14, 20, 0)
                        color: Theme.ivoryMuted
                    }
                }
            }

            // The action block sits at the bottom, the flexible space (at least
            // 32) above it. It is laid out for where the hero is going, so it
            // stays put while the hero grows or shrinks.
            Column {
                id: actions
                objectName: "actions"
                x: 24
                y: column.height - 16 - height
                width: parent.width - 48

                Item {
                    id: errorSlot
                    readonly property bool shown: vm.state.hasError
                    property real presence: shown ? 1 : 0
                    Behavior on presence {
                        enabled: screen.switchingMode
                        EaseOut {}
                    }
                    width: parent.width
                    // The error with the 12-point gap under it.
                    height: (authError.implicitHeight + 12) * presence
                    visible: shown || presence > 0
                    InlineError {
                        id: authError
                        objectName: "authError"
                        width: parent.width
                        opacity: errorSlot.presence
                        message: vm.state.errorText
                    }
                }
                // The places of the form and of the three ways in; what fills
                // them is drawn over them (formBlock, waysInBlock).
                Item {
                    id: formSlot
                    width: parent.width
                    height: screen.emailFormOpen ? formBlock.height : 0
                }
                Item {
                    id: waysInSlot
                    width: parent.width
                    height: screen.emailFormOpen ? 0 : waysInBlock.height
                }
            }

            // Everything but the flexible space, with the hero at its goal.
            readonly property real fixedHeight: (screen.emailFormOpen ? 72 : 360) + brand.implicitHeight + 10 + 1 + 10
                                                + tagline.implicitHeight + actions.height + 16

            // The e-mail form and its way back, over their slot; while leaving
            // they stay where they were and do not take up room.
            Column {
                id: formBlock
                objectName: "formBlock"
                property real leftAt: 0
                readonly property bool leaving: !screen.emailFormOpen
                x: actions.x
                y: leaving ? leftAt : actions.y + formSlot.y
                width: actions.width
                spacing: 12
                visible: screen.emailFormOpen || screen.formPresence > 0
                enabled: screen.emailFormOpen

                Loader {
                    id: formLoader
                    objectName: "emailFormLoader"
                    width: parent.width
                    active: formBlock.visible
                    opacity: screen.formPresence
                    // Moves from and to the bottom edge, by its own height.
                    transform: Translate { y: (1 - screen.formPresence) * formLoader.height }
                    sourceComponent: EmailForm {
                        viewModel: vm
                        passwordVisible: screen.passwordVisible
                        switching: screen.switchingMode
                        onTogglePasswordVisible: screen.passwordVisible = !screen.passwordVisible
                        onSwitchMode: screen.switchMode()
                    }
                }
                QuietButton {
                    objectName: "backToGoogle"
                    width: parent.width
                    text: "Back to Google sign-in"
                    color: Theme.muted
                    opacity: screen.formPresence * (isEnabled ? 1 : 0.5)
                    isEnabled: !vm.state.isSubmitting
                    onClicked: screen.openForm(false)
                }
            }

            // The three ways in, over their slot; they fade out where they
            // were when the form opens, and rise in again once it closes.
            Loader {
                id: waysInBlock
                objectName: "waysInLoader"
                property real leftAt: 0
                readonly property bool leaving: screen.emailFormOpen
                x: actions.x
                y: leaving ? leftAt : actions.y + waysInSlot.y
                width: actions.width
                active: !screen.emailFormOpen || screen.formPresence < 1
                visible: active
                enabled: !screen.emailFormOpen
                opacity: 1 - screen.formPresence
                sourceComponent: WaysIn {
                    viewModel: vm
                    onUseEmail: screen.openForm(true)
                }
            }
        }
    }
    QuorScrollIndicator { objectName: "scrollIndicator"; flickable: scroller }
}
