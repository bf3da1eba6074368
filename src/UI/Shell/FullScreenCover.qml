import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Shell

// A full-screen cover: while `shown`, its content is built and drawn over the
// whole window (in the root view's cover layer, or over the window's content
// where there is no root view), above every screen and under the dialogs.
// It rises from the bottom edge and sinks back, ease-out over 0.2 s, and has
// the keyboard while it is shown. Hiding it destroys the content once it has
// sunk, so the next showing starts afresh.
Item {
    id: cover
    property bool shown: false
    property Component sourceComponent
    // Or its content by address with the properties it is made with: nothing
    // of it is read before the cover first shows.
    property url source
    property var sourceProperties: ({})
    readonly property alias item: loader.item
    // Built and drawn: shown, or still sinking.
    readonly property bool present: frame.present
    // Neither rising nor sinking.
    readonly property bool settled: !rise.running && !sink.running

    onShownChanged: {
        if (shown)
            frame.enter()
        else
            frame.leave()
    }
    Component.onCompleted: if (shown) frame.enter()

    Item {
        id: frame
        objectName: "fullScreenCover"
        parent: ShellLayers.coverLayer ? ShellLayers.coverLayer : (cover.Window.window ? cover.Window.window.contentItem : cover)
        anchors.fill: parent
        z: 1000
        property bool present: false
        // Once risen it hides everything beneath: what loops there stops.
        property bool risen: false
        OnScreen.coversWindow: risen
        // What had the keyboard before the cover took it.
        property Item focusBefore: null
        visible: present
        // While it sinks, taps already reach the screen beneath.
        enabled: cover.shown
        transform: Translate { id: offset }


        function enter() {
            risen = false
            sink.stop()
            // A cover still sinking goes first: this showing starts afresh.
            present = false
            present = true
            // In front: back presses reach the content's own back().
            FrontLayers.add(loader)
            focusBefore = cover.Window.activeFocusItem
            loader.forceActiveFocus()
            rise.from = height
            rise.start()
        }
        function leave() {
            risen = false
            rise.stop()
            FrontLayers.remove(loader)
            if (!present)
                return
            const before = focusBefore
            focusBefore = null
            if (before) {
                if (before.visible)
                    before.forceActiveFocus()
            }
            sink.from = offset.y
            sink.to = height
            sink.start()
        }
        EaseOut {
            id: rise
            target: offset
            property: "y"
            to: 0
            onFinished: frame.risen = true
        }
        EaseOut {
            id: sink
            target: offset
            property: "y"
            onFinished: frame.present = false
        }

        Rectangle { anchors.fill: parent; color: Theme.ink }
        MouseArea { anchors.fill: parent } // nothing under a cover takes taps
        Loader {
            id: loader
            anchors.fill: parent
            active: frame.present
            sourceComponent: cover.sourceComponent
            onActiveChanged: {
                if (String(cover.source) === "")
                    return
                if (active)
                    loader.setSource(cover.source, cover.sourceProperties)
                else
                    loader.setSource("")
            }
            // What it builds has the keyboard whenever the cover has it.
            Binding {
                target: loader.item
                property: "focus"
                value: true
                when: loader.item !== null
            }
        }
    }
}
