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

    function openForm(open) {
        formAnimation.enabled = true
        screen.emailFormOpen = open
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
            height: Math.max(scroller.height, content.fixedHeight + 32)

            Column {
                id: content
                width: parent.width

                // Hero
                Item {
                    id: hero
                    width: parent.width
                    height: screen.emailFormOpen ? 72 : 360
                    Behavior on height {
                        id: formAnimation
                        enabled: false
                        NumberAnimation { duration: 400; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.designCurve }
                    }
                    Loader {
                        objectName: "printStackLoader"
                        active: !screen.emailFormOpen
                        width: parent.width
                        height: 360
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

                // The flexible space: at least 32, whatever is left on a tall screen.
                Item {
                    width: 1
                    height: column.height - content.fixedHeight
                }

                Column {
                    id: actions
                    objectName: "actions"
                    x: 24
                    width: parent.width - 48
                    spacing: 12

                    InlineError {
                        objectName: "authError"
                        width: parent.width
                        visible: vm.state.hasError
                        message: vm.state.errorText
                    }

                    Loader {
                        id: formLoader
                        objectName: "emailFormLoader"
                        width: parent.width
                        active: screen.emailFormOpen
                        visible: active
                        sourceComponent: EmailForm {
                            viewModel: vm
                            passwordVisible: screen.passwordVisible
                            onTogglePasswordVisible: screen.passwordVisible = !screen.passwordVisible
                        }
                    }
                    QuietButton {
                        objectName: "backToGoogle"
                        visible: screen.emailFormOpen
                        width: parent.width
                        text: "Back to Google sign-in"
                        color: Theme.muted
                        isEnabled: !vm.state.isSubmitting
                        onClicked: screen.openForm(false)
                    }

                    Loader {
                        objectName: "waysInLoader"
                        width: parent.width
                        active: !screen.emailFormOpen
                        visible: active
                        sourceComponent: Column {
                            spacing: 12
                            RiseIn {
                                delay: 0.78; distance: 18
                                width: parent.width; height: google.implicitHeight
                                GoldButton {
                                    id: google
                                    objectName: "googleButton"
                                    width: parent.width
                                    text: "Continue with Google"
                                    isEnabled: !vm.state.isSubmitting
                                    loading: vm.state.isSubmitting
                                    onClicked: vm.signInWithGoogle()
                                }
                            }
                            RiseIn {
                                delay: 0.86; distance: 18
                                width: parent.width; height: useEmail.implicitHeight
                                HairlineButton {
                                    id: useEmail
                                    objectName: "useEmailButton"
                                    width: parent.width
                                    text: "Use email instead"
                                    isEnabled: !vm.state.isSubmitting
                                    onClicked: screen.openForm(true)
                                }
                            }
                            RiseIn {
                                delay: 0.94; distance: 18
                                width: parent.width; height: guest.implicitHeight
                                QuietButton {
                                    id: guest
                                    objectName: "guestButton"
                                    width: parent.width
                                    text: "Just looking \u2014 continue as guest"
                                    color: Theme.muted
                                    isEnabled: !vm.state.isSubmitting
                                    onClicked: vm.continueAsGuest()
                                }
                            }
                        }
                    }
                }
                Item { width: 1; height: 16 }

                // Everything but the flexible space.
                readonly property real fixedHeight: hero.height + brand.implicitHeight + 10 + 1 + 10
                                                    + tagline.implicitHeight + actions.implicitHeight + 16
            }
        }
    }
}
