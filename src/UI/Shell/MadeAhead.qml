import QtQuick

// One object of `source` kept made, between frames and out of sight, for a tap
// to take and show: what a screen costs to make is paid before the tap. While
// `active`, another is made `delay` ms after the last was taken. It is made
// with `properties`; what it shows comes when it is taken.
FocusScope {
    id: ahead
    property url source
    property var properties: ({})
    property bool active: false
    property int delay: 1000
    readonly property Item made: held.item
    visible: false

    // The object made, if it is ready, now the caller's to parent and destroy.
    function take() {
        const item = held.item
        held.item = null
        return item
    }

    function make() {
        if (held.item || held.incubator || String(ahead.source) === "")
            return
        const component = Qt.createComponent(ahead.source, Component.Asynchronous)
        const incubate = () => {
            if (component.status !== Component.Ready || held.item || held.incubator)
                return
            const incubator = component.incubateObject(ahead, ahead.properties)
            const settle = () => {
                if (incubator.status === Component.Loading)
                    return
                held.incubator = null
                if (incubator.status === Component.Ready)
                    held.item = incubator.object
            }
            if (incubator.status === Component.Loading) {
                held.incubator = incubator
                incubator.onStatusChanged = settle
            } else {
                settle()
            }
        }
        if (component.status === Component.Loading)
            component.statusChanged.connect(incubate)
        else
            incubate()
    }

    QtObject {
        id: held
        property Item item: null
        property var incubator: null
    }
    Timer {
        interval: ahead.delay
        running: ahead.active && !held.item && !held.incubator
        onTriggered: ahead.make()
    }
}
