import QtQuick
import QtTest
import Brelic.Theme
import Brelic.Components

Item {
    id: top
    width: 400
    height: 400

    Component { id: ring; GoldRing { x: 100; y: 100 } }

    TestCase {
        name: "GoldRing"
        when: windowShown

        function arcsOf(r) {
            var shape = findChild(r, "rings")
            verify(shape)
            var out = []
            for (var p = 0; p < shape.resources.length; ++p) {
                var path = shape.resources[p]
                for (var e = 0; e < path.pathElements.length; ++e)
                    out.push({ shape: shape, path: path, arc: path.pathElements[e] })
            }
            compare(out.length, 2, "track and arc")
            return out
        }

        function test_ringsAreCentredOnTheFrame_data() {
            return [
                { tag: "40, width 4", size: 40, lineWidth: 4 },
                { tag: "56, width 6", size: 56, lineWidth: 6 },
            ]
        }
        function test_ringsAreCentredOnTheFrame(data) {
            var r = createTemporaryObject(ring, top, { size: data.size, lineWidth: data.lineWidth, progress: 0.5 })
            compare(r.width, data.size)
            var arcs = arcsOf(r)
            for (var i = 0; i < arcs.length; ++i) {
                var a = arcs[i]
                // The stroke's middle runs along the frame's own circle.
                compare(a.arc.radiusX, data.size / 2)
                compare(a.arc.radiusY, data.size / 2)
                var centre = a.shape.mapToItem(r, a.arc.centerX, a.arc.centerY)
                compare(centre.x, data.size / 2)
                compare(centre.y, data.size / 2)
                compare(a.path.strokeWidth, data.lineWidth)
                // Nothing of the stroke falls outside what the shape draws.
                var outer = data.size / 2 + data.lineWidth / 2
                verify(a.shape.width / 2 >= outer && a.shape.height / 2 >= outer)
            }
        }

        function test_progressIsClampedAndStartsAtTheTop_data() {
            return [
                { tag: "-0.3 draws no arc", progress: -0.3, sweep: 0 },
                { tag: "0.35", progress: 0.35, sweep: 126 },
                { tag: "1.7 full circle", progress: 1.7, sweep: 360 },
            ]
        }
        function test_progressIsClampedAndStartsAtTheTop(data) {
            var r = createTemporaryObject(ring, top, { progress: data.progress })
            var arc = arcsOf(r)[1].arc
            compare(arc.startAngle, -90)
            fuzzyCompare(arc.sweepAngle, data.sweep, 1e-6)
            verify(!findChild(r, "spinner").visible)
            r.progress = null
            verify(findChild(r, "spinner").visible)
        }
    }
}
