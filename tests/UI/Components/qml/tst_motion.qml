import QtQuick
import QtTest
import Brelic.Theme
import Brelic.Components

Item {
    id: top
    width: 400
    height: 700

    Component { id: riseIn; RiseIn { width: 100; height: 40; Rectangle { width: 100; height: 40 } } }
    Component { id: shutter; Shutter { label: "Take photo" } }
    Component { id: hiddenHolder; Item { visible: false } }
    // Looping animations in a screen, and a layer that can cover the window.
    Component {
        id: stage
        Item {
            property alias screen: screen
            property alias cover: coverLayer
            anchors.fill: parent
            Item {
                id: screen
                anchors.fill: parent
                Shutter { objectName: "shutter"; label: "Take photo"; pulsing: true }
                ActivitySpinner { objectName: "spinner"; y: 100 }
            }
            Item {
                id: coverLayer
                anchors.fill: parent
                visible: false
                Shutter { objectName: "layerShutter"; label: "Take photo" }
            }
        }
    }
    Component { id: text; QuorText { width: 200; wrapMode: Text.Wrap } }
    Component {
        id: preview
        Rectangle {
            property alias text: previewText.text
            property alias maximumLineCount: previewText.maximumLineCount
            property alias elide: previewText.elide
            width: 342
            height: previewText.implicitHeight + 24
            QuorText {
                id: previewText
                x: 12; y: 12
                width: parent.width - 24
                style: Fonts.style("Manrope-Regular", 14, 20, 0)
                wrapMode: Text.Wrap
            }
        }
    }

    TestCase {
        name: "Motion"
        when: windowShown

        function animation(item, name) {
            for (var i = 0; i < item.resources.length; ++i) {
                if (item.resources[i].objectName === name)
                    return item.resources[i]
            }
            return null
        }

        function test_riseInStartsHiddenAndLow() {
            var waiting = createTemporaryObject(riseIn, top, { delay: 60, distance: 18 })
            var hidden = findChild(waiting, "riseContent")
            compare(waiting.progress, 0)
            compare(hidden.opacity, 0)
            compare(hidden.transform[0].y, 18)

            var r = createTemporaryObject(riseIn, top, { delay: 0.05, distance: 18 })
            var content = findChild(r, "riseContent")
            tryCompare(r, "progress", 1, 5000)
            fuzzyCompare(content.opacity, 1, 1e-3)
            fuzzyCompare(content.transform[0].y, 0, 1e-3)
        }

        // Made ahead, out of sight: it rises when first shown, not before.
        function test_riseInWaitsUntilShown() {
            var holder = createTemporaryObject(hiddenHolder, top)
            var r = riseIn.createObject(holder, { delay: 0, distance: 18 })
            wait(300)
            compare(r.progress, 0)
            r.parent = top
            tryCompare(r, "progress", 1, 5000)
            r.destroy()
        }

        function test_riseInTimings_data() {
            return [ { tag: "delay 0", delay: 0, pause: 0 }, { tag: "delay 0.26", delay: 0.26, pause: 260 } ]
        }
        function test_riseInTimings(data) {
            var r = createTemporaryObject(riseIn, top, { delay: data.delay })
            var entrance = animation(r, "entrance")
            verify(entrance)
            compare(entrance.animations[0].duration, data.pause)
            compare(entrance.animations[1].duration, 700)
            compare(entrance.animations[1].easing.type, Easing.BezierSpline)
            compare(entrance.animations[1].easing.bezierCurve.slice(0, 4), [0.2, 0.8, 0.2, 1.0])
        }

        function test_riseInDistanceSign_data() {
            return [ { tag: "zero only fades", distance: 0 }, { tag: "negative comes down", distance: -18 } ]
        }
        function test_riseInDistanceSign(data) {
            var r = createTemporaryObject(riseIn, top, { distance: data.distance, delay: 5 })
            compare(findChild(r, "riseContent").transform[0].y, data.distance)
        }

        function test_riseInDoesNotReplayFromNonZero() {
            var r = createTemporaryObject(riseIn, top, { progress: 0.5, delay: 0 })
            verify(!animation(r, "entrance").running)
            compare(r.progress, 0.5)
        }

        function test_shutterGeometry() {
            var s = createTemporaryObject(shutter, top, { size: 84 })
            compare(s.width, 84)
            compare(findChild(s, "disc").width, 68)
            compare(findChild(s, "outerRing").strokeWidth, 3)
            verify(!findChild(s, "pulseRing").visible)
            s.pulse = 1
            compare(findChild(s, "pulseRing").scale * 84, 126)
        }

        function test_shutterPulseTimings() {
            var s = createTemporaryObject(shutter, top, { size: 84 })
            var pulse = animation(s, "pulseAnimation")
            verify(pulse)
            compare(pulse.duration, 2200)
            verify(pulse.loops < 0, "repeats forever")
            compare(pulse.easing.bezierCurve.slice(0, 4), [0.2, 0.8, 0.2, 1.0])
            // The cycle runs from the start even while the ring is not drawn.
            verify(pulse.running)
        }

        function test_shutterPulsingRestartsAtTheRing() {
            var s = createTemporaryObject(shutter, top, { size: 84 })
            tryVerify(function() { return s.pulse > 0.2 }, 5000)
            s.pulsing = true
            var ring = findChild(s, "pulseRing")
            verify(ring.visible)
            verify(s.pulse < 0.1, "restarted, got " + s.pulse)
            fuzzyCompare(ring.opacity, (1 - s.pulse) * 0.7, 0.001)
            fuzzyCompare(ring.scale, 1 + 0.5 * s.pulse, 0.001)
            s.pulsing = false
            verify(!ring.visible)
        }

        // Nothing loops where no one can see it, and it starts again once seen.
        function test_loopsRunOnlyWhereSeen_data() {
            return [
                { tag: "hidden screen", hide: function(s) { s.screen.visible = false },
                  show: function(s) { s.screen.visible = true } },
                { tag: "layer covering the window", hide: function(s) { s.cover.visible = true; s.cover.OnScreen.coversWindow = true },
                  show: function(s) { s.cover.OnScreen.coversWindow = false } },
                { tag: "covering layer hidden", hide: function(s) { s.cover.visible = true; s.cover.OnScreen.coversWindow = true },
                  show: function(s) { s.cover.visible = false } }
            ]
        }
        function test_loopsRunOnlyWhereSeen(data) {
            var s = createTemporaryObject(stage, top)
            var shutter = findChild(s, "shutter")
            var pulse = animation(shutter, "pulseAnimation")
            var spin = findChild(findChild(s, "spinner"), "spin")
            verify(pulse.running)
            verify(spin.running)
            tryVerify(function() { return shutter.pulse > 0.2 }, 5000)

            data.hide(s)
            verify(!pulse.running)
            verify(!spin.running)
            if (s.cover.visible)
                verify(animation(findChild(s, "layerShutter"), "pulseAnimation").running, "what covers runs on")

            data.show(s)
            verify(pulse.running)
            verify(spin.running)
            verify(shutter.pulse < 0.1, "the pulse starts afresh, got " + shutter.pulse)
        }

        function test_shutterPressFadesEverything() {
            var s = createTemporaryObject(shutter, top, { size: 84, pulsing: true })
            var taps = 0
            s.action = function() { taps += 1 }
            mouseClick(s, 2, 2)
            compare(taps, 0, "circular hit shape")
            mouseClick(s, 42, 42)
            compare(taps, 1)
            s.held = true
            tryCompare(findChild(s, "pressStyle"), "opacity", 0.82, 2000)
        }

        // A text in a box sized by it, its text set once shown and wrapping
        // onto lines the line spacing then moves apart, as the share panel's
        // preview: it settles spaced, without a binding loop on the way.
        function test_wrappedTextSettlesSpaced_data() {
            return [
                { tag: "elided after 8 lines", maximumLineCount: 8, elide: Text.ElideRight },
                { tag: "unlimited", maximumLineCount: 1000, elide: Text.ElideNone },
            ]
        }
        function test_wrappedTextSettlesSpaced(data) {
            failOnWarning(/Binding loop/)
            const box = createTemporaryObject(preview, top, { maximumLineCount: data.maximumLineCount, elide: data.elide })
            const t = box.children[0]
            box.text = "Join my roll \u201cSki Trip\u201d on Brelic with the code ABC234: https://brelic.app/join/ABC234"
            tryCompare(t, "lineHeightMode", Text.FixedHeight, 5000)
            verify(t.lineCount > 1)
            fuzzyCompare(box.height, t.lineCount * t.lineHeight + 24, 0.5)
            box.text = ""
            tryCompare(t, "lineHeightMode", Text.ProportionalHeight, 5000)
        }

        function test_lineSpacingRule_data() {
            return [
                { tag: "missing face 16/20", face: "Nowhere-Bold", size: 16, lineHeight: 20, extra: 0.8, natural: 19.2 },
                { tag: "missing face 14/20", face: "Nowhere-Bold", size: 14, lineHeight: 20, extra: 3.2, natural: 16.8 },
                { tag: "missing face 22/26", face: "Nowhere-Bold", size: 22, lineHeight: 26, extra: 0, natural: 26.4 },
            ]
        }
        function test_lineSpacingRule(data) {
            var style = Fonts.style(data.face, data.size, data.lineHeight, 0)
            var t = createTemporaryObject(text, top, { style: style, text: "one line" })
            fuzzyCompare(t.naturalLineHeight, data.natural, 1e-6)
            fuzzyCompare(t.extraLineSpacing, data.extra, 1e-6)
            // A one-line text is not changed.
            compare(t.lineHeightMode, Text.ProportionalHeight)
            compare(t.lineHeight, 1)
            t.text = "several words that wrap onto a second and a third line in this width"
            verify(t.lineCount > 1)
            if (data.extra > 0) {
                tryCompare(t, "lineHeightMode", Text.FixedHeight, 5000)
                fuzzyCompare(t.lineHeight, data.natural + data.extra, 1e-6)
            } else {
                compare(t.lineHeight, 1)
            }
            // The default font stands in for the missing face.
            compare(t.font.family, Qt.application.font.family)
            compare(t.textFormat, Text.PlainText)
        }
    }
}
