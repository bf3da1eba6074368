import QtQuick
import QtTest
import Brelic.Theme
import Brelic.Components

Item {
    id: top
    width: 400
    height: 700

    Component { id: goldButton; GoldButton { width: 300; text: "Continue" } }
    Component { id: hairlineButton; HairlineButton { width: 300; text: "Join" } }
    Component { id: quietButton; QuietButton { width: 300; text: "Later" } }
    Component { id: textButton; TextButton { text: "Skip" } }
    Component { id: filledButton; FilledButton { text: "Retry" } }
    Component { id: pillButton; OutlinedPillButton { width: 300; height: 48; text: "Retake" } }
    Component { id: iconButton; IconButton { icon: "xmark"; size: 20 } }
    Component { id: focusStart; TextInput { width: 50; height: 20; activeFocusOnTab: true } }
    Component {
        id: disabledContainer
        Item {
            enabled: false
            width: 300; height: 56
            property alias button: inner
            GoldButton { id: inner; width: 300; text: "Continue" }
        }
    }

    TestCase {
        name: "Buttons"
        when: windowShown

        property int taps: 0
        function countTap() { taps += 1 }

        function make(component, props) {
            var p = props || {}
            var item = createTemporaryObject(component, top, p)
            verify(item !== null)
            item.action = countTap
            taps = 0
            return item
        }

        function test_goldGuard_data() {
            return [
                { tag: "enabled", enabled: true, loading: false, taps: 1 },
                { tag: "loading", enabled: true, loading: true, taps: 0 },
                { tag: "disabled", enabled: false, loading: false, taps: 0 },
                { tag: "disabled and loading", enabled: false, loading: true, taps: 0 },
            ]
        }
        function test_goldGuard(data) {
            var b = make(goldButton, { isEnabled: data.enabled, loading: data.loading })
            mouseClick(b)
            compare(taps, data.taps)
            // The guard also holds for taps that do not come through the pointer.
            b.trigger()
            compare(taps, data.taps * 2)
        }

        function test_goldLook_data() {
            return [
                { tag: "enabled", enabled: true, loading: false, opacity: 1, shadow: 0.35, spinner: false },
                { tag: "loading keeps opacity and shadow", enabled: true, loading: true, opacity: 1, shadow: 0.35, spinner: true },
                { tag: "disabled", enabled: false, loading: false, opacity: 0.5, shadow: 0, spinner: false },
                { tag: "disabled and loading", enabled: false, loading: true, opacity: 0.5, shadow: 0, spinner: true },
            ]
        }
        function test_goldLook(data) {
            var b = make(goldButton, { isEnabled: data.enabled, loading: data.loading })
            compare(b.opacity, data.opacity)
            var shadow = findChild(b, "shadow")
            verify(shadow)
            fuzzyCompare(shadow.visible ? shadow.color.a : 0, data.shadow, 0.01)
            compare(findChild(b, "spinner").visible, data.spinner)
            compare(findChild(b, "label").visible, !data.spinner)
            if (data.shadow > 0) {
                compare(shadow.radius, 18)
                compare(shadow.verticalOffset, 8)
                compare(shadow.horizontalOffset, 0)
            }
        }

        function test_goldSwitchesToSpinnerAndBack() {
            var b = make(goldButton, {})
            b.loading = true
            verify(findChild(b, "spinner").visible)
            b.loading = false
            verify(!findChild(b, "spinner").visible)
            mouseClick(b)
            compare(taps, 1)
        }

        function test_disabledOpacity_data() {
            return [
                { tag: "GoldButton", component: goldButton, dimmed: 0.5 },
                { tag: "HairlineButton", component: hairlineButton, dimmed: 0.5 },
                { tag: "QuietButton", component: quietButton, dimmed: 0.5 },
                { tag: "TextButton", component: textButton, dimmed: 0.38 },
                { tag: "FilledButton", component: filledButton, dimmed: 0.5 },
                { tag: "OutlinedPillButton", component: pillButton, dimmed: 0.5 },
            ]
        }
        function test_disabledOpacity(data) {
            var b = make(data.component, {})
            compare(b.opacity, 1)
            mouseClick(b)
            compare(taps, 1)
            b.isEnabled = false
            compare(b.opacity, data.dimmed)
            mouseClick(b)
            compare(taps, 1)
        }

        function test_disabledContainerBlocksTapsWithoutDimming() {
            var c = createTemporaryObject(disabledContainer, top)
            c.button.action = countTap
            taps = 0
            mouseClick(c.button)
            compare(taps, 0)
            compare(c.button.opacity, 1)
            verify(findChild(c.button, "shadow").visible)
        }

        function test_capsuleHitShape_data() {
            return [
                { tag: "GoldButton", component: goldButton },
                { tag: "HairlineButton", component: hairlineButton },
                { tag: "FilledButton", component: filledButton },
                { tag: "TextButton", component: textButton },
            ]
        }
        function test_capsuleHitShape(data) {
            var b = make(data.component, {})
            mouseClick(b, 1, 1)
            mouseClick(b, b.width - 1, b.height - 1)
            compare(taps, 0, "the frame's corners lie outside the capsule")
            mouseClick(b, b.width / 2, b.height / 2)
            mouseClick(b, 2, b.height / 2)
            compare(taps, 2)
        }

        function test_pillHitShapeIsTheWholeFrame() {
            var b = make(pillButton, {})
            mouseClick(b, 1, 1)
            mouseClick(b, b.width - 1, b.height - 1)
            compare(taps, 2)
        }

        function test_pillCornerRadius_data() {
            return [
                { tag: "absent: half the height", radius: undefined, expected: 24 },
                { tag: "zero: sharp", radius: 0, expected: 0 },
                { tag: "twelve", radius: 12, expected: 12 },
            ]
        }
        function test_pillCornerRadius(data) {
            var b = make(pillButton, data.radius === undefined ? {} : { cornerRadius: data.radius })
            compare(b.effectiveRadius, data.expected)
            compare(findChild(b, "border").radius, data.expected)
        }

        function test_iconButtonTarget_data() {
            return [ { tag: "size 20", size: 20, glyph: 16 }, { tag: "size 40", size: 40, glyph: 32 } ]
        }
        function test_iconButtonTarget(data) {
            var b = make(iconButton, { size: data.size, tint: Theme.gold })
            compare(b.width, 48)
            compare(b.height, 48)
            compare(findChild(b, "glyph").size, data.glyph)
            compare(findChild(b, "rippleDisc").fillColor, Theme.gold)
            compare(b.accessibleName, "xmark")
            b.label = "Close"
            compare(b.accessibleName, "Close")
            mouseClick(b, 3, 3)
            compare(taps, 0, "circular target")
            mouseClick(b, 24, 24)
            compare(taps, 1)
        }

        function test_sizes() {
            var f = make(filledButton, {})
            var row = findChild(f, "label")
            compare(f.height, 40)
            compare(f.implicitWidth, row.implicitWidth + 48)
            var t = make(textButton, {})
            verify(t.implicitHeight >= 40)
            compare(make(goldButton, {}).height, 56)
            compare(make(hairlineButton, {}).height, 56)
            compare(make(quietButton, {}).height, 44)
        }

        function test_keyboardFocusShowsARingAndTriggers_data() {
            return [
                { tag: "GoldButton", component: goldButton, circle: false },
                { tag: "TextButton", component: textButton, circle: false },
                { tag: "IconButton", component: iconButton, circle: true },
            ]
        }
        function test_keyboardFocusShowsARingAndTriggers(data) {
            var o = createTemporaryObject(focusStart, top)
            var b = make(data.component, { y: 100 })
            var ring = findChild(b, "focusRing")
            verify(ring)
            verify(!ring.visible)
            o.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(b.activeFocus)
            verify(ring.visible)
            compare(ring.circle, data.circle)
            // Around the control, not over it.
            verify(ring.width > b.width && ring.height > b.height)
            keyClick(Qt.Key_Space)
            compare(taps, 1)
            o.forceActiveFocus()
            verify(!ring.visible)
        }

        function test_pressLooks() {
            var g = make(goldButton, {})
            var style = findChild(g, "pressStyle")
            g.held = true
            tryCompare(style, "scale", 0.985, 2000)
            var dim = findChild(g, "pressDim")
            fuzzyCompare(dim.opacity, 0.12, 0.001)
            g.held = false
            tryCompare(style, "scale", 1, 2000)
            compare(dim.visible, false)

            var p = make(pillButton, {})
            p.held = true
            var plain = findChild(p, "pressStyle")
            tryCompare(plain, "opacity", 0.82, 2000)
            compare(plain.scale, 1)
        }
    }
}
