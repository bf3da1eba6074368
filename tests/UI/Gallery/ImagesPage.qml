import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.ImageFixtures

PageFrame {
    id: page
    title: "AVATARS AND IMAGE VIEWS"
    spacing: 5
    settleMs: 2200

    Caption { text: "UserAvatar initials, palette 0 to 7 (size 40)" }
    Row {
        spacing: 2
        Repeater {
            // Names whose hash lands on palette index 0, 1, ..., 7.
            model: ["Hana Ito", "Eli Stone", "Jo Lund", "Gus Hale", "Bea Moss", "Ann Lee", "Cal Reyes", "Dana Fox"]
            UserAvatar { required property string modelData; name: modelData; size: 40 }
        }
    }

    Caption { text: "UserAvatar with photo: 28, 40, 64 with ring, 96" }
    Row {
        spacing: 10
        UserAvatar { anchors.verticalCenter: parent.verticalCenter; name: "Ann Lee"; size: 28; photoUrl: ImageFixtures.url("face1") }
        UserAvatar { anchors.verticalCenter: parent.verticalCenter; name: "Bea Moss"; size: 40; photoUrl: ImageFixtures.url("face2") }
        UserAvatar { anchors.verticalCenter: parent.verticalCenter; name: "Cal Reyes"; size: 64; photoUrl: ImageFixtures.url("face3"); borderColor: Theme.gold }
        UserAvatar { anchors.verticalCenter: parent.verticalCenter; name: "Dana Fox"; size: 96; photoUrl: ImageFixtures.url("face1") }
    }

    Caption { text: "Not a URL (disc only), empty name, loading, ring" }
    Row {
        spacing: 10
        UserAvatar { name: "Eli Stone"; size: 40; photoUrl: "not a url" }
        UserAvatar { name: ""; size: 40 }
        UserAvatar { name: "Gus Hale"; size: 40; photoUrl: ImageFixtures.url("slow") }
        UserAvatar { name: "Hana Ito"; size: 40; borderColor: Theme.gold }
    }

    Caption { text: "AvatarStack: 5 URLs, 3 names, max 4, overlap 10" }
    AvatarStack {
        size: 36
        overlap: 10
        maxVisible: 4
        borderColor: Theme.ink
        photoUrls: [ImageFixtures.url("face1"), "", ImageFixtures.url("face3"), "", ImageFixtures.url("face2")]
        names: ["Ann Lee", "Bea Moss", "Cal Reyes"]
    }

    Caption { text: "DevelopingImage at p = 0, 0.25, 0.5, 0.75, 1" }
    Row {
        spacing: 7
        Repeater {
            model: [0, 0.25, 0.5, 0.75, 1]
            Column {
                required property real modelData
                spacing: 2
                Rectangle {
                    // The ground shows through wherever an image view draws nothing.
                    color: Theme.raised
                    border.width: 1
                    border.color: Theme.outline
                    width: 66
                    height: 88
                    DevelopingImage {
                        anchors.fill: parent
                        url: ImageFixtures.url("portrait")
                        downsample: 264
                        // Held at its moment: the reveal waits for an hour.
                        delay: 3600
                        Component.onCompleted: p = parent.parent.modelData
                    }
                }
                Caption { text: "p " + parent.modelData }
            }
        }
    }

    Caption { text: "RemoteImage: loading, failed, no address, fit, fill" }
    Row {
        spacing: 7
        Repeater {
            model: [
                { name: "slow", fill: true },
                { name: "missing", fill: true },
                { name: "", fill: true },
                { name: "landscape", fill: false },
                { name: "landscape", fill: true },
            ]
            Column {
                required property var modelData
                spacing: 2
                Rectangle {
                    // The ground shows through wherever an image view draws nothing.
                    color: Theme.raised
                    border.width: 1
                    border.color: Theme.outline
                    width: 66
                    height: 66
                    RemoteImage {
                        id: remote
                        anchors.fill: parent
                        url: parent.parent.modelData.name ? ImageFixtures.url(parent.parent.modelData.name) : ""
                        contentMode: parent.parent.modelData.fill ? ContentMode.Fill : ContentMode.Fit
                        downsample: 200
                    }
                }
                Caption { text: ["NULL", "LOADING", "READY", "FAILED"][remote.status] }
            }
        }
    }

    Caption { text: "LocalImage, downsample 300: fit, fill" }
    Row {
        spacing: 8
        Rectangle {
            color: Theme.raised
            border.width: 1
            border.color: Theme.outline
            width: 175
            height: 100
            LocalImage { anchors.fill: parent; url: ImageFixtures.localUrl("cover"); downsample: 300; contentMode: ContentMode.Fit }
        }
        Rectangle {
            color: Theme.raised
            border.width: 1
            border.color: Theme.outline
            width: 175
            height: 100
            LocalImage { anchors.fill: parent; url: ImageFixtures.localUrl("cover"); downsample: 300 }
        }
    }
}
