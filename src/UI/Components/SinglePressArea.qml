import QtQuick
import Brelic.Components

// Laid over a button, takes its taps and counts a double click as one press.
// Without it the double click's second click acts again: on "Next" once more,
// or on the back arrow of the screen the first click revealed.
MouseArea {
    id: area
    required property ButtonBase button

    anchors.fill: parent
    z: 11
    enabled: button.tappable
    containmentMask: hit
    onClicked: button.trigger()
    // Handled, so the release that ends a double click is no click.
    onDoubleClicked: {}

    Binding {
        target: area.button
        property: "held"
        value: area.pressed && area.containsPress
    }
    HitShape {
        id: hit
        anchors.fill: parent
        kind: area.button.hitKind
    }
}
