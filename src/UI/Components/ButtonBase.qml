import QtQuick
import Brelic.Theme
import Brelic.Components

// The tap handling shared by the design system's buttons. `isEnabled` is the
// control's own flag (QML `enabled` reads the effective value, which a disabled
// container also clears); `tappable` is what the control lets through.
Item {
    id: base

    property bool isEnabled: true
    property bool tappable: isEnabled
    // A callback run on each tap (besides the clicked signal).
    property var action: null
    // Holds the pressed look without a finger (pictures, tests).
    property bool held: false
    property alias hitKind: hit.kind
    property string accessibleName: ""
    // A double click counts as one press: the second click would otherwise act
    // again, or on what the first one revealed (a back arrow, "Next").
    property bool doubleClickIsOnePress: false

    readonly property bool down: (area.pressed && area.containsPress) || held

    signal clicked()

    function trigger() {
        if (!base.enabled || !base.tappable)
            return
        const run = base.action
        if (typeof run === "function")
            run()
        base.clicked()
    }

    activeFocusOnTab: tappable
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: trigger()
    Keys.onSpacePressed: trigger()
    Keys.onReturnPressed: trigger()

    // Keyboard focus: a thin gold-light ring just outside the control's own
    // shape, clear of a gold fill and readable on the ink ground.
    ContinuousShape {
        objectName: "focusRing"
        visible: base.activeFocus
        z: 9
        anchors.fill: parent
        anchors.margins: -4
        circle: hit.kind === HitShape.Circle
        radius: hit.kind === HitShape.Rectangle ? 6 : -1
        strokeColor: Theme.goldLight
        strokeWidth: 2
    }

    MouseArea {
        id: area
        objectName: "tapArea"
        anchors.fill: parent
        z: 10
        enabled: base.tappable
        containmentMask: hit
        onClicked: base.trigger()

        HitShape {
            id: hit
            anchors.fill: parent
        }
    }
    // Connected only when asked: a double click that is handled ends with no
    // click of its own.
    Connections {
        target: base.doubleClickIsOnePress ? area : null
        function onDoubleClicked() {}
    }
}
