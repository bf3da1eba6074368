import QtQuick
import Brelic.Theme
import Brelic.Components

// The first-run introduction: three pages to swipe or step through, "Skip" at
// the top right and "Next" / "Get started" below. Stores nothing: whether it
// shows is the root's decision.
Rectangle {
    id: screen
    objectName: "onboardingScreen"
    signal finished()

    property int page: 0
    readonly property var pages: [
        { icon: "camera.fill", title: "Capture together",
          body: "Take photos straight from Brelic and they land in the roll instantly." },
        { icon: "photo.on.rectangle", title: "One shared camera roll",
          body: "Everyone's photos gather in one place, so nobody has to ask for the good ones." },
        { icon: "sparkles", title: "Keep the memories",
          body: "Your roll is a private collection of the whole trip. Nobody else can see it." }
    ]

    function next() {
        if (page === 2)
            finished()
        else
            page = page + 1
    }

    color: Theme.ink

    Column {
        anchors.fill: parent

        Item {
            width: parent.width
            height: skip.height + 16
            TextButton {
                id: skip
                objectName: "skipButton"
                anchors.right: parent.right
                anchors.rightMargin: 8
                y: 8
                text: "Skip"
                color: Theme.gold
                style: Fonts.style("Manrope-Bold", 16, 20, 0.1)
                onClicked: screen.finished()
            }
        }

        ListView {
            id: pager
            objectName: "pager"
            width: parent.width
            height: parent.height - (skip.height + 16) - marks.height - 24 - start.height - 32
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            highlightMoveDuration: 350
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            model: screen.pages
            currentIndex: screen.page
            onCurrentIndexChanged: screen.page = currentIndex

            delegate: Item {
                id: pageView
                required property var modelData
                required property int index
                objectName: "page_" + index
                width: pager.width
                height: pager.height

                Column {
                    anchors.centerIn: parent
                    width: parent.width - 72

                    Item {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 112; height: 112
                        Rectangle { anchors.fill: parent; radius: 56; color: Theme.raised }
                        Rectangle {
                            anchors.fill: parent; radius: 56; color: "transparent"
                            border.width: 1; border.color: Theme.withOpacity(Theme.gold, 0.6)
                        }
                        SystemSymbol {
                            anchors.centerIn: parent
                            name: pageView.modelData.icon
                            size: 40
                            color: Theme.gold
                        }
                    }
                    Item { width: 1; height: 36 }
                    QuorText {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: pageView.modelData.title
                        style: Fonts.style("CormorantGaramond-SemiBold", 40, 42, -0.4)
                        color: Theme.ivory
                    }
                    Item { width: 1; height: 12 }
                    HairlineRule { width: 120; anchors.horizontalCenter: parent.horizontalCenter }
                    Item { width: 1; height: 12 }
                    QuorText {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: pageView.modelData.body
                        style: Fonts.style("Manrope-Regular", 16, 24, 0)
                        color: Theme.ivoryMuted
                    }
                }
            }
        }

        Row {
            id: marks
            objectName: "pageMarks"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            Repeater {
                model: 3
                delegate: Rectangle {
                    required property int index
                    readonly property bool current: index === screen.page
                    objectName: "mark_" + index
                    width: current ? 22 : 8
                    height: 8
                    radius: 4
                    color: current ? Theme.gold : Theme.outlineVariant
                    Behavior on width { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
                    Behavior on color { ColorAnimation { duration: 250; easing.type: Easing.OutCubic } }
                }
            }
        }
        Item { width: 1; height: 24 }
        GoldButton {
            id: start
            objectName: "primaryButton"
            x: 28
            width: parent.width - 56
            text: screen.page === 2 ? "Get started" : "Next"
            onClicked: screen.next()
            doubleClickIsOnePress: true
        }
        Item { width: 1; height: 32 }
    }
}
