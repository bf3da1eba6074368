import QtQuick
import QtTest
import Brelic.Screens.Account

Item {
    id: frame
    width: 390
    height: 844

    Component {
        id: screenComponent
        OnboardingScreen { anchors.fill: parent }
    }

    TestCase {
        name: "OnboardingScreen"
        when: windowShown

        function test_pagingAndFinishing() {
            const screen = createTemporaryObject(screenComponent, frame)
            const finished = createTemporaryObject(signalSpyComponent, frame, { target: screen, signalName: "finished" })
            const primary = findChild(screen, "primaryButton")
            compare(primary.text, "Next")
            compare(findChild(screen, "mark_0").width, 22)
            primary.trigger()
            compare(screen.page, 1)
            tryCompare(findChild(screen, "mark_1"), "width", 22)
            tryCompare(findChild(screen, "mark_0"), "width", 8)
            primary.trigger()
            compare(screen.page, 2)
            compare(primary.text, "Get started")
            compare(finished.count, 0)
            primary.trigger()
            compare(finished.count, 1)
            compare(screen.page, 2)

            // Swiping back from the last page turns the button back into "Next".
            const pager = findChild(screen, "pager")
            tryCompare(pager, "moving", false)
            pager.currentIndex = 1
            compare(screen.page, 1)
            compare(primary.text, "Next")

            findChild(screen, "skipButton").trigger()
            compare(finished.count, 2)
            compare(screen.page, 1)
        }

        function test_swipeToTheLastPage() {
            const screen = createTemporaryObject(screenComponent, frame)
            const pager = findChild(screen, "pager")
            for (let i = 1; i <= 2; ++i) {
                mouseDrag(pager, 340, 300, -280, 0, Qt.LeftButton, Qt.NoModifier, 20)
                tryCompare(screen, "page", i)
                tryCompare(pager, "contentX", pager.width * i)
            }
            compare(findChild(screen, "primaryButton").text, "Get started")
            compare(findChild(screen, "pageMarks").children.length - 1, 3) // three marks and the repeater
        }

        Component { id: signalSpyComponent; SignalSpy {} }
    }
}
