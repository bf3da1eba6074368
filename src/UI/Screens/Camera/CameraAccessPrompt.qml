import QtQuick
import Brelic.Theme
import Brelic.Components

// What the system draws over the app for camera access on this desktop: the
// request prompt, and the app's page in Settings. `access` is the profile's
// CameraAccess (a permission's `access`).
Item {
    id: prompt
    property var access: null

    readonly property bool promptShown: access !== null && access.promptShown
    readonly property bool settingsShown: access !== null && access.settingsShown
    visible: promptShown || settingsShown

    // The request.
    Rectangle {
        anchors.fill: parent
        visible: prompt.promptShown
        color: Qt.rgba(0, 0, 0, 0.45)
        MouseArea { anchors.fill: parent }

        Rectangle {
            objectName: "accessPrompt"
            anchors.centerIn: parent
            width: 270
            height: promptColumn.implicitHeight
            radius: 14
            color: "#2c2c2e"

            Column {
                id: promptColumn
                width: parent.width
                Item { width: 1; height: 18 }
                QuorText {
                    x: 16
                    width: parent.width - 32
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "“Brelic” Would Like to Access the Camera"
                    style: Fonts.style("Manrope-Bold", 16, 21, 0)
                    color: "white"
                }
                Item { width: 1; height: 6 }
                QuorText {
                    x: 16
                    width: parent.width - 32
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Brelic takes photos straight into your rolls and reads a roll's QR code."
                    style: Fonts.style("Manrope-Regular", 13, 17, 0)
                    color: "white"
                }
                Item { width: 1; height: 18 }
                Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.15) }
                Row {
                    width: parent.width
                    height: 44
                    TextButton {
                        objectName: "denyAccess"
                        width: parent.width / 2
                        height: parent.height
                        text: "Don’t Allow"
                        color: "#0a84ff"
                        style: Fonts.style("Manrope-Regular", 16, 20, 0)
                        onClicked: prompt.access.answer(false)
                    }
                    Rectangle { width: 1; height: parent.height; color: Qt.rgba(1, 1, 1, 0.15) }
                    TextButton {
                        objectName: "allowAccess"
                        width: parent.width / 2 - 1
                        height: parent.height
                        text: "Allow"
                        color: "#0a84ff"
                        style: Fonts.style("Manrope-Bold", 16, 20, 0)
                        onClicked: prompt.access.answer(true)
                    }
                }
            }
        }
    }

    // The app's page in Settings.
    Rectangle {
        objectName: "settingsPage"
        anchors.fill: parent
        visible: prompt.settingsShown
        color: "#1c1c1e"
        MouseArea { anchors.fill: parent }

        Column {
            anchors.fill: parent
            anchors.margins: 20
            spacing: 16
            Item {
                width: parent.width
                height: 44
                QuorText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Settings › Brelic"
                    style: Fonts.style("Manrope-Bold", 17, 22, 0)
                    color: "white"
                }
                TextButton {
                    objectName: "settingsDone"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Done"
                    color: "#0a84ff"
                    onClicked: prompt.access.closeSettings()
                }
            }
            Rectangle {
                width: parent.width
                height: 52
                radius: 10
                color: "#2c2c2e"
                QuorText {
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Camera"
                    style: Fonts.style("Manrope-Regular", 16, 20, 0)
                    color: "white"
                }
                Rectangle {
                    objectName: "cameraSwitch"
                    readonly property bool on: prompt.access !== null && prompt.access.allowedInSettings
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 51
                    height: 31
                    radius: 15.5
                    color: on ? "#30d158" : "#39393d"
                    Rectangle {
                        x: parent.on ? parent.width - width - 2 : 2
                        anchors.verticalCenter: parent.verticalCenter
                        width: 27
                        height: 27
                        radius: 13.5
                        color: "white"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: prompt.access.setAllowedInSettings(!parent.on)
                    }
                }
            }
            QuorText {
                width: parent.width
                wrapMode: Text.Wrap
                text: "Changes here reach Brelic the next time it opens the camera."
                style: Fonts.style("Manrope-Regular", 13, 18, 0)
                color: "#8e8e93"
            }
        }
    }
}
