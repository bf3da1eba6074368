import QtQuick
import QtTest
import Brelic.Components
import Brelic.Shell
import Brelic.PickerFixture

Item {
    id: root
    width: 390
    height: 844

    // What lies beneath the picker: counts the taps that reach it.
    MouseArea {
        id: beneath
        anchors.fill: parent
        property int taps: 0
        onClicked: taps++
    }

    PhotoPicker { id: several; multiple: true; folder: PickerFixture.library }
    PhotoPicker { id: one; folder: PickerFixture.library }
    PhotoPicker { id: empty; folder: PickerFixture.emptyFolder }
    PhotoPicker { id: broken; sheetUrl: Qt.resolvedUrl("BrokenSheet.qml") }
    SignalSpy { id: severalPicked; target: several; signalName: "picked" }
    SignalSpy { id: onePicked; target: one; signalName: "picked" }
    SignalSpy { id: brokenPicked; target: broken; signalName: "picked" }

    TestCase {
        name: "PhotoPicker"
        when: windowShown

        function init() {
            severalPicked.clear()
            onePicked.clear()
            beneath.taps = 0
        }
        function cleanup() {
            for (const picker of [several, one, empty]) {
                if (picker.sheet)
                    picker.sheet.cancel()
                tryCompare(picker, "isOpen", false)
            }
        }

        // Opens the picker and waits until its sheet is up and listed.
        function openSheet(picker) {
            picker.open()
            const sheet = picker.sheet
            verify(sheet, "no sheet")
            tryCompare(sheet.library, "loading", false)
            tryCompare(findChild(sheet, "pickerPanel"), "y", 44)
            return sheet
        }
        function tile(sheet, name) {
            const found = findChild(sheet, "libraryTile_" + name)
            verify(found, name)
            return found
        }
        function orderShown(sheet, name) {
            const badge = findChild(tile(sheet, name), "orderBadge")
            return badge.visible ? findChild(badge, "order").text : "-"
        }

        function test_showsTheNewestFirstInAGrid() {
            const sheet = openSheet(several)
            const first = tile(sheet, "n0.jpg")
            const second = tile(sheet, "n1.jpg")
            const fourth = tile(sheet, "n" + (PickerFixture.hasHeic ? 3 : 4) + (PickerFixture.hasHeic ? ".png" : ".jpg"))
            compare(first.x, 0)
            compare(first.y, 0)
            compare(second.y, 0)
            verify(second.x > first.x)
            compare(fourth.x, 0)
            verify(fourth.y > 0)
            compare(findChild(sheet, "pickerTitle").text, "Choose photos")
        }

        // The order badges follow the taps, letting go moves the later ones
        // up, and "Add" hands the files over in that order, once.
        function test_severalAreHandedOverInTheOrderTapped() {
            const sheet = openSheet(several)
            mouseClick(tile(sheet, "n4.jpg"))
            mouseClick(tile(sheet, "n0.jpg"))
            mouseClick(tile(sheet, "n5.jpg"))
            compare([orderShown(sheet, "n4.jpg"), orderShown(sheet, "n0.jpg"), orderShown(sheet, "n5.jpg"),
                     orderShown(sheet, "n1.jpg")], ["1", "2", "3", ""])
            mouseClick(tile(sheet, "n0.jpg"))
            compare([orderShown(sheet, "n4.jpg"), orderShown(sheet, "n0.jpg"), orderShown(sheet, "n5.jpg")],
                    ["1", "", "2"])
            mouseClick(tile(sheet, "n0.jpg"))
            const add = findChild(sheet, "pickerAdd")
            compare(add.text, "Add 3 photos")
            mouseClick(add)
            mouseClick(add) // a second tap while leaving hands nothing over again

            compare(severalPicked.count, 1)
            const urls = severalPicked.signalArguments[0][0]
            compare(urls.length, 3)
            compare(String(urls[0]), String(PickerFixture.fileUrl("n4.jpg")))
            compare(String(urls[1]), String(PickerFixture.fileUrl("n5.jpg")))
            compare(String(urls[2]), String(PickerFixture.fileUrl("n0.jpg")))
            tryCompare(several, "isOpen", false)
            compare(beneath.taps, 0)
        }

        function test_oneIsHandedOverAtTheFirstTap() {
            const sheet = openSheet(one)
            compare(findChild(sheet, "pickerTitle").text, "Choose a photo")
            verify(!findChild(tile(sheet, "n1.jpg"), "orderBadge").visible)
            verify(!findChild(sheet, "pickerAdd").visible)
            mouseClick(tile(sheet, "n1.jpg"))
            compare(onePicked.count, 1)
            compare(onePicked.signalArguments[0][0].length, 1)
            compare(String(onePicked.signalArguments[0][0][0]), String(PickerFixture.fileUrl("n1.jpg")))
            tryCompare(one, "isOpen", false)
            compare(beneath.taps, 0)
        }

        // Every way out but "Add" hands nothing over, and the next showing starts empty.
        function test_leavingPicksNothing_data() {
            return [
                { tag: "Cancel", how: "cancel" },
                { tag: "a tap on the dim", how: "dim" },
                { tag: "Escape", how: "escape" },
                { tag: "Alt+Left", how: "altLeft" },
                { tag: "the mouse's back button", how: "mouseBack" },
            ]
        }
        function test_leavingPicksNothing(data) {
            let sheet = openSheet(several)
            mouseClick(tile(sheet, "n0.jpg"))
            compare(orderShown(sheet, "n0.jpg"), "1")
            if (data.how === "cancel")
                mouseClick(findChild(sheet, "pickerCancel"))
            else if (data.how === "dim")
                mouseClick(root, root.width / 2, 20)
            else if (data.how === "escape")
                keyClick(Qt.Key_Escape)
            else if (data.how === "altLeft")
                keyClick(Qt.Key_Left, Qt.AltModifier)
            else
                mouseClick(root, root.width / 2, 400, Qt.BackButton)
            tryCompare(several, "isOpen", false)
            compare(severalPicked.count, 0)
            compare(beneath.taps, 0)

            sheet = openSheet(several)
            compare(sheet.library.chosenCount, 0)
            compare(orderShown(sheet, "n0.jpg"), "")
        }

        // Each tile decodes its file small and upright, off the GUI thread;
        // a file that is no picture shows the placeholder and breaks nothing.
        function test_thumbnails_data() {
            return [
                { tag: "a large JPEG, decoded small", name: "n0.jpg", portrait: false },
                { tag: "a JPEG on its side, shown upright", name: "n1.jpg", portrait: true },
                { tag: "HEIC", name: "n2.heic", portrait: false, heic: true },
                { tag: "PNG", name: "n3.png", portrait: true },
                { tag: "not a picture", name: "n6.jpg", broken: true },
            ]
        }
        function test_thumbnails(data) {
            if (data.heic && !PickerFixture.hasHeic)
                skip("this libheif cannot write HEIC")
            const sheet = openSheet(several)
            const grid = findChild(sheet, "pickerGrid")
            const thumbnail = findChild(tile(sheet, data.name), "thumbnail")
            if (data.broken) {
                tryCompare(thumbnail, "status", LoaderImage.Error, 10000)
                return
            }
            tryCompare(thumbnail, "status", LoaderImage.Ready, 10000)
            const size = thumbnail.imageSize
            verify(Math.max(size.width, size.height) <= grid.decodeEdge, size.width + "x" + size.height)
            compare(size.height > size.width, data.portrait)
        }

        function test_anEmptyLibrarySaysWhereImagesComeFrom() {
            const sheet = openSheet(empty)
            const note = findChild(sheet, "pickerEmpty")
            verify(note.visible)
            verify(findChild(note, "body").text.indexOf(PickerFixture.emptyFolder) >= 0)
        }

        // The picker whose sheet cannot be built tells the person, picks
        // nothing, and goes away with "OK"; the screen beneath stays usable.
        function test_aSheetThatCannotBeBuiltSaysSo() {
            ignoreWarning(new RegExp("The photo library cannot be shown"))
            broken.open()
            const failure = findChild(broken, "pickerFailure")
            verify(failure)
            tryCompare(failure, "visible", true)
            compare(findChild(broken, "pickerFailureMessage").text,
                    "The photo library could not be opened, so nothing was picked.")
            mouseClick(findChild(broken, "pickerFailureClose"))
            tryCompare(broken, "isOpen", false)
            compare(brokenPicked.count, 0)
            mouseClick(root, 200, 400)
            compare(beneath.taps, 1)
        }
    }
}
