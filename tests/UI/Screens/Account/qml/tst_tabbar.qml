import QtQuick
import QtTest
import Brelic.Theme
import Brelic.Shell

Item {
    id: frame
    width: 390
    height: 844

    Component {
        id: barComponent
        QuorTabBar { onTabTapped: (tab) => selected = tab }
    }

    TestCase {
        name: "QuorTabBar"
        when: windowShown

        function test_oneSelectedTabAndEqualWidths_data() {
            return [{ tag: "narrow", width: 320 }, { tag: "wide", width: 600 }]
        }
        function test_oneSelectedTabAndEqualWidths(data) {
            const bar = createTemporaryObject(barComponent, frame, { width: data.width })
            const titles = ["Home", "Camera", "Activity", "You"]
            for (let selected = 0; selected < 4; ++selected) {
                findChild(bar, "tab_" + titles[selected]).trigger()
                compare(bar.selected, selected)
                for (let i = 0; i < 4; ++i) {
                    const button = findChild(bar, "tab_" + titles[i])
                    compare(button.width, data.width / 4)
                    const badge = findChild(button, "badge")
                    compare(badge.width, 64)
                    compare(badge.height, 32)
                    compare(Qt.colorEqual(badge.color, Theme.withOpacity(Theme.gold, i === selected ? 0.12 : 0)), true)
                    const title = findChild(button, "title")
                    compare(title.text, titles[i].toUpperCase())
                    compare(Qt.colorEqual(title.color, i === selected ? Theme.gold : Theme.muted), true)
                    compare(button.accessibleName, titles[i])
                }
            }
        }
    }
}
