import QtQuick
import QtTest
import Brelic.TestBarrier
import Brelic.Components

Item {
    id: ground
    width: 400
    height: 400

    Component {
        id: remoteComponent
        RemoteImage { width: 120; height: 90 }
    }
    Component {
        id: localComponent
        LocalImage { width: 120; height: 90; downsample: 300 }
    }
    Component {
        id: developingComponent
        DevelopingImage { width: 120; height: 90; duration: 0.2; delay: 0.05 }
    }
    Component {
        id: spyComponent
        SignalSpy { signalName: "ready" }
    }

    TestCase {
        name: "RemoteImage"
        when: windowShown

        // The address is set last, so the spy sees a ready that comes at once.
        function make(props) {
            const url = props.url
            delete props.url
            const view = createTemporaryObject(remoteComponent, ground, props)
            const spy = createTemporaryObject(spyComponent, ground, { target: view })
            const r = { view: view, image: view.children[0], spy: spy, opacityAtReady: -1 }
            view.ready.connect(function() { r.opacityAtReady = r.image.opacity })
            if (url !== undefined)
                view.url = url
            return r
        }

        function test_noAddressDrawsNothingAndKeepsItsFrame() {
            const r = make({})
            verify(Barrier.settled())
            compare(r.view.status, LoaderImage.Null)
            compare(r.image.opacity, 0)
            compare(r.view.width, 120)
            compare(r.view.height, 90)
            compare(r.spy.count, 0)
        }

        function test_loadsAndCallsReadyOnce_data() {
            return [
                { tag: "without fade", fade: false, downsample: 0, size: Qt.size(800, 600) },
                { tag: "with fade", fade: true, downsample: 0, size: Qt.size(800, 600) },
                { tag: "down-sampled", fade: false, downsample: 200, size: Qt.size(200, 150) },
            ]
        }
        function test_loadsAndCallsReadyOnce(data) {
            const r = make({ url: fixtures.url("/photo.jpg"), fade: data.fade, downsample: data.downsample })
            tryCompare(r.spy, "count", 1, 30000)
            compare(r.view.status, LoaderImage.Ready)
            compare(r.image.imageSize, data.size)
            if (data.fade) {
                // Arrives transparent and reaches full opacity over 0.25 s.
                compare(r.opacityAtReady, 0)
                tryCompare(r.image, "opacity", 1, 30000)
            } else {
                compare(r.opacityAtReady, 1)
            }
            verify(Barrier.settled())
            compare(r.spy.count, 1)
        }

        function test_bitmapInMemoryShowsAtOnce() {
            const url = fixtures.url("/photo.jpg")
            const first = make({ url: url, downsample: 100 })
            tryCompare(first.spy, "count", 1, 30000)
            const second = make({ url: url, downsample: 100, fade: true })
            // Ready in the same turn, no fade, no second request.
            compare(second.view.status, LoaderImage.Ready)
            compare(second.opacityAtReady, 1)
            compare(second.spy.count, 1)
            compare(fixtures.requests("/photo.jpg?n=" + url.split("?n=")[1]), 1)
        }

        function test_failuresNeverCallReady_data() {
            return [
                { tag: "not found", url: fixtures.url("/missing.jpg") },
                { tag: "plain http elsewhere", url: "http://example.invalid/a.jpg" },
                { tag: "a file of the app's own", url: fixtures.localFile(20, 20, true) },
            ]
        }
        function test_failuresNeverCallReady(data) {
            const r = make({ url: data.url, fade: true })
            tryCompare(r.view, "status", LoaderImage.Error, 30000)
            verify(Barrier.settled())
            compare(r.spy.count, 0)
            compare(r.image.opacity, 0)
        }

        function test_changingTheAddressLoadsTheNewImage() {
            const r = make({ url: fixtures.url("/photo.jpg") })
            tryCompare(r.spy, "count", 1, 30000)
            r.view.url = fixtures.url("/slow.jpg")
            compare(r.view.status, LoaderImage.Loading)
            compare(r.image.opacity, 0)
            r.view.url = ""
            compare(r.view.status, LoaderImage.Null)
        }
    }

    TestCase {
        name: "LocalImage"
        when: windowShown

        function test_decodesDownToTheRequestedSize() {
            const view = createTemporaryObject(localComponent, ground, { url: fixtures.localFile(4000, 3000, true) })
            tryCompare(view, "status", LoaderImage.Ready, 30000)
            compare(view.children[0].imageSize, Qt.size(300, 225))
        }

        function test_readsOnlyTheAppsOwnFiles_data() {
            return [
                { tag: "outside the app's folders", url: fixtures.localFile(40, 30, false) },
                { tag: "a network address", url: fixtures.url("/photo.jpg") },
            ]
        }
        function test_readsOnlyTheAppsOwnFiles(data) {
            const before = fixtures.requests("/photo.jpg")
            const view = createTemporaryObject(localComponent, ground, { url: data.url })
            tryCompare(view, "status", LoaderImage.Error, 30000)
            compare(fixtures.requests("/photo.jpg"), before)
        }
    }

    TestCase {
        name: "DevelopingImage"
        when: windowShown

        function test_developsOnceAfterLoading() {
            const view = createTemporaryObject(developingComponent, ground, { url: fixtures.url("/photo.jpg") })
            compare(view.p, 0)
            // A busy machine may finish the short development between two
            // looks, so note that it ran rather than catching it running.
            let developed = view.developing
            view.developingChanged.connect(function() { if (view.developing) developed = true })
            tryCompare(view, "status", LoaderImage.Ready, 30000)
            tryVerify(function() { return developed }, 30000)
            tryCompare(view, "p", 1, 30000)
            tryVerify(function() { return !view.developing }, 30000)
            // The same address again: nothing replays.
            view.url = String(view.url)
            verify(Barrier.settled())
            compare(view.p, 1)
            verify(!view.developing)
        }

        function test_newAddressDevelopsAgain() {
            const a = fixtures.url("/photo.jpg")
            const view = createTemporaryObject(developingComponent, ground, { url: a })
            tryCompare(view, "p", 1, 30000)
            view.url = fixtures.url("/photo.jpg")
            compare(view.p, 0)
            tryCompare(view, "p", 1, 30000)
            // Back to the first address, whose bitmap is in memory: it develops
            // from the start too.
            view.url = a
            compare(view.p, 0)
            compare(view.status, LoaderImage.Ready)
            tryCompare(view, "p", 1, 30000)
        }

        function test_bitmapInMemoryDevelopsToo() {
            const url = fixtures.url("/photo.jpg")
            const first = createTemporaryObject(developingComponent, ground, { url: url })
            tryCompare(first, "p", 1, 30000)
            // A new view of a photo already in memory (a grid cell scrolled back).
            const again = createTemporaryObject(developingComponent, ground, { url: url })
            compare(again.status, LoaderImage.Ready)
            compare(again.p, 0)
            tryCompare(again, "p", 1, 30000)
        }

        // Along the view's middle row (channels 0 to 1): the largest colour
        // spread (max - min channel) and the darkest channel.
        function middleRow(view) {
            const shot = grabImage(view)
            const r = { spread: 0, darkest: 1 }
            for (let x = 10; x < view.width - 10; ++x) {
                const c = shot.pixel(x, Math.floor(view.height / 2))
                r.spread = Math.max(r.spread, Math.max(c.r, c.g, c.b) - Math.min(c.r, c.g, c.b))
                r.darkest = Math.min(r.darkest, c.r, c.g, c.b)
            }
            return r
        }

        // Every shader under the view, by its source.
        function shadersUnder(item, into) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.fragmentShader !== undefined)
                    into[String(child.fragmentShader)] = true
                shadersUnder(child, into)
            }
            return into
        }

        // A shader made for each step of the reveal stays in the scene graph's
        // caches for good, so a scrolled roll would grow without end: every
        // step draws with the shaders of the first.
        function test_revealDrawsWithTheSameShadersThroughout() {
            // Held at its start, so the steps below are set by hand.
            const view = createTemporaryObject(developingComponent, ground,
                                               { url: fixtures.url("/photo.jpg"), delay: 3600 })
            tryCompare(view, "status", LoaderImage.Ready, 30000)
            verify(view.developing)
            waitForRendering(view)
            const first = Object.keys(shadersUnder(view, {}))
            verify(first.length > 0)
            const seen = {}
            for (let step = 0; step < 10; ++step) {
                view.p = step / 10
                waitForRendering(view)
                shadersUnder(view, seen)
            }
            compare(Object.keys(seen).sort(), first.sort())
        }

        function test_developingIsGreyUntilDeveloped() {
            const view = createTemporaryObject(developingComponent, ground,
                                               { url: fixtures.url("/photo.jpg"), delay: 3600 })
            tryCompare(view, "status", LoaderImage.Ready, 30000)
            waitForRendering(view)
            const start = middleRow(view)
            view.p = 1
            verify(!view.developing)
            waitForRendering(view)
            const developed = middleRow(view)
            verify(developed.spread > 0.45, "developed spread " + developed.spread)
            // Drawn at the start (the ground is white), and far greyer.
            verify(start.darkest < 0.9, "darkest " + start.darkest + " at the start")
            verify(start.spread < developed.spread / 3,
                   "spread " + start.spread + " at the start, " + developed.spread + " developed")
        }

        function test_textThatIsNoAddressStaysTransparent_data() {
            return [
                { tag: "spaces", url: "not an address" },
                { tag: "empty", url: "" },
            ]
        }
        function test_textThatIsNoAddressStaysTransparent(data) {
            const view = createTemporaryObject(developingComponent, ground, { url: data.url })
            verify(Barrier.settled())
            compare(view.status, LoaderImage.Null)
            compare(view.p, 0)
            verify(!view.developing)
        }
    }
}
