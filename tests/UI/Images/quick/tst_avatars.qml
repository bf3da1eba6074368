import QtQuick
import QtTest
import Brelic.Components

Item {
    id: ground
    width: 400
    height: 400

    Component {
        id: avatarComponent
        UserAvatar {}
    }
    Component {
        id: stackComponent
        AvatarStack { size: 28; overlap: 8 }
    }

    TestCase {
        name: "UserAvatar"
        when: windowShown

        // Layers: the palette disc, the photo, the initials, the ring.
        function parts(avatar) {
            return { disc: avatar.children[0], photo: avatar.children[1], initials: avatar.children[2],
                     ring: avatar.children[3] }
        }

        function test_branches_data() {
            return [
                { tag: "no photo", name: "Ada Lovelace", photoUrl: "", photo: false, initials: "AL" },
                { tag: "spaces and tabs only", name: "Ada", photoUrl: "  \t ", photo: false, initials: "A" },
                { tag: "empty name", name: "", photoUrl: "", photo: false, initials: "?" },
                // A line break is not trimmed, and it makes no address: the disc alone.
                { tag: "line break", name: "Ada", photoUrl: "\n", photo: true, source: "" },
                { tag: "not an address", name: "Ada", photoUrl: "not a url", photo: true, source: "" },
                { tag: "photo", name: "Ada", photoUrl: "https://example.com/a.jpg", photo: true,
                  source: "https://example.com/a.jpg" },
            ]
        }
        function test_branches(data) {
            const avatar = createTemporaryObject(avatarComponent, ground, { name: data.name, photoUrl: data.photoUrl })
            const p = parts(avatar)
            compare(avatar.showsPhoto, data.photo)
            compare(p.initials.visible, !data.photo)
            compare(p.photo.visible, data.photo)
            if (data.photo)
                compare(String(p.photo.source), data.source)
            else
                compare(p.initials.text, data.initials)
            compare(p.disc.visible, true)
        }

        function test_colourSeed_data() {
            return [
                { tag: "name when no seed", name: "Sam", seed: undefined, colour: "#8fbfb4" },
                { tag: "seed over name", name: "Sam", seed: "Bob", colour: "#e8a87c" },
                { tag: "empty seed", name: "Sam", seed: "", colour: "#f2c27b" },
                { tag: "emoji", name: "\u{1F600}", seed: undefined, colour: "#6f8f6a" },
            ]
        }
        function test_colourSeed(data) {
            const props = { name: data.name }
            if (data.seed !== undefined)
                props.seed = data.seed
            const avatar = createTemporaryObject(avatarComponent, ground, props)
            compare(String(parts(avatar).disc.color), data.colour)
        }

        function test_sizes_data() {
            return [
                { tag: "40", size: 40, pixels: 160, initials: 14.4 },
                { tag: "96", size: 96, pixels: 288, initials: 34.56 },
            ]
        }
        function test_sizes(data) {
            const avatar = createTemporaryObject(avatarComponent, ground,
                                                 { name: "Ada", size: data.size, photoUrl: "https://example.com/a.jpg" })
            const p = parts(avatar)
            compare(avatar.width, data.size)
            compare(avatar.height, data.size)
            compare(p.photo.downsample, data.pixels)
            fuzzyCompare(p.initials.font.pixelSize, data.initials, 0.5)
        }

        function test_photoLoadsOverTheDisc() {
            const avatar = createTemporaryObject(avatarComponent, ground,
                                                 { name: "Ada", size: 40, photoUrl: fixtures.url("/avatar.png") })
            const p = parts(avatar)
            tryCompare(p.photo, "status", LoaderImage.Ready, 5000)
            compare(p.photo.imageSize, Qt.size(160, 160))
            verify(p.disc.visible)
        }

        function test_ring() {
            const plain = createTemporaryObject(avatarComponent, ground, { name: "Ada" })
            verify(!parts(plain).ring.visible)
            const ringed = createTemporaryObject(avatarComponent, ground, { name: "Ada", borderColor: "#ffffff" })
            verify(parts(ringed).ring.visible)
            compare(String(parts(ringed).ring.border.color), "#ffffff")
        }
    }

    TestCase {
        name: "AvatarStack"
        when: windowShown

        function avatars(stack) {
            const list = []
            for (let i = 0; i < stack.children.length; ++i) {
                if (stack.children[i].colorSeed !== undefined)
                    list.push(stack.children[i])
            }
            return list
        }

        function test_firstEntriesOnly() {
            const stack = createTemporaryObject(stackComponent, ground, {
                photoUrls: ["", "", "", "", ""], names: ["Ann Bee", "Cy", "Dee"], maxVisible: 4 })
            const shown = avatars(stack)
            compare(shown.length, 4)
            compare(shown[0].name, "Ann Bee")
            compare(shown[3].name, "")
            compare(shown[3].children[2].text, "?")
            // Each lies on the one to its right; seeded by the address, not the name.
            verify(shown[0].z > shown[1].z)
            compare(String(shown[0].children[0].color), "#f2c27b")
            compare(shown[1].x - shown[0].x, 28 - 8)
        }

        function test_maxVisibleZeroDrawsNothing() {
            const stack = createTemporaryObject(stackComponent, ground, {
                photoUrls: ["https://example.com/a.jpg"], names: ["Ann"], maxVisible: 0 })
            compare(avatars(stack).length, 0)
        }

        function test_fewerEntriesThanMaxVisible() {
            const stack = createTemporaryObject(stackComponent, ground, {
                photoUrls: ["a", "b"], names: ["Ann", "Bo", "Cy"], maxVisible: 4 })
            compare(avatars(stack).length, 2)
        }
    }
}
