import QtQuick
import Brelic.Theme
import Brelic.Components
import Brelic.Shell

// What the platform draws over the app: the share sheet and the Google account
// chooser, each a sheet rising from the bottom over a dim. Escape or a tap on
// the dim closes the share sheet and cancels the chooser.
FocusScope {
    id: view
    required property SystemLayer systemLayer
    readonly property bool shown: systemLayer.shareShown || systemLayer.chooserShown

    anchors.fill: parent
    visible: dim.opacity > 0
    // While the sheets leave, taps already reach the screen beneath.
    enabled: shown
    focus: shown
    Component.onCompleted: systemLayer.host = view

    function dismiss() {
        if (systemLayer.chooserShown)
            systemLayer.cancelChooser()
        else
            systemLayer.closeShare()
    }
    Keys.onEscapePressed: dismiss()

    Rectangle {
        id: dim
        objectName: "systemDim"
        anchors.fill: parent
        color: Theme.withOpacity("#000000", 0.5)
        opacity: view.shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        MouseArea {
            anchors.fill: parent
            enabled: view.shown
            onClicked: view.dismiss()
        }
    }

    Rectangle {
        id: sheet
        objectName: view.systemLayer.chooserShown ? "accountChooser" : "sharePanel"
        width: parent.width
        height: content.implicitHeight + 40
        y: view.shown ? parent.height - height + 20 : parent.height
        radius: 20
        color: Theme.surface
        Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
        MouseArea { anchors.fill: parent } // taps on the sheet stay on it

        Column {
            id: content
            x: 24
            y: 12
            width: parent.width - 48
            spacing: 14

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36; height: 5; radius: 2.5
                color: Theme.outline
            }

            // Share sheet
            Column {
                width: parent.width
                spacing: 12
                visible: view.systemLayer.shareShown && !view.systemLayer.chooserShown

                QuorText {
                    width: parent.width
                    text: view.systemLayer.shareSubject !== "" ? view.systemLayer.shareSubject : "Share"
                    style: Fonts.style("Manrope-Bold", 16, 20, 0.1)
                    color: Theme.ivory
                    elide: Text.ElideRight
                }
                Rectangle {
                    width: parent.width
                    height: preview.implicitHeight + 24
                    radius: 12
                    color: Theme.raised
                    QuorText {
                        id: preview
                        objectName: "shareText"
                        x: 12; y: 12
                        width: parent.width - 24
                        text: view.systemLayer.shareFile !== ""
                              ? view.systemLayer.shareFileName + (view.systemLayer.shareText !== "" ? "\n" + view.systemLayer.shareText : "")
                              : view.systemLayer.shareText
                        style: Fonts.style("Manrope-Regular", 14, 20, 0)
                        color: Theme.ivoryMuted
                        wrapMode: Text.Wrap
                        maximumLineCount: 8
                        elide: Text.ElideRight
                    }
                }
                Row {
                    spacing: 8
                    anchors.horizontalCenter: parent.horizontalCenter
                    ShareAction { objectName: "shareCopy"; icon: "doc.on.doc"; text: "Copy"; onClicked: view.systemLayer.copyShare() }
                    ShareAction { objectName: "shareEmail"; icon: "envelope"; text: "E-mail"; onClicked: view.systemLayer.emailShare() }
                    ShareAction {
                        objectName: "shareSave"; icon: "square.and.arrow.down"; text: "Save a copy"
                        visible: view.systemLayer.shareFile !== ""
                        onClicked: view.systemLayer.saveShareCopy()
                    }
                    ShareAction {
                        objectName: "shareOpen"; icon: "arrow.up.forward.app"; text: "Open"
                        visible: view.systemLayer.shareFile !== ""
                        onClicked: view.systemLayer.openShareFile()
                    }
                }
                QuorText {
                    objectName: "shareStatus"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: view.systemLayer.shareStatus
                    visible: text !== ""
                    style: Fonts.style("Manrope-Regular", 13, 18, 0)
                    color: Theme.gold
                }
                QuietButton {
                    objectName: "shareClose"
                    width: parent.width
                    text: "Close"
                    color: Theme.muted
                    onClicked: view.systemLayer.closeShare()
                }
            }

            // Google account chooser
            Column {
                width: parent.width
                spacing: 10
                visible: view.systemLayer.chooserShown

                QuorText {
                    width: parent.width
                    text: "Choose an account"
                    style: Fonts.style("Manrope-Bold", 16, 20, 0.1)
                    color: Theme.ivory
                }
                QuorText {
                    width: parent.width
                    text: "to continue to Brelic"
                    style: Fonts.style("Manrope-Regular", 13, 18, 0)
                    color: Theme.muted
                }
                Repeater {
                    model: view.systemLayer.chooserAccounts
                    delegate: Rectangle {
                        required property var modelData
                        required property int index
                        objectName: "account_" + index
                        width: parent ? parent.width : 0
                        height: 56
                        radius: 12
                        color: accountArea.pressed ? Theme.raised : Theme.withOpacity(Theme.raised, 0.6)
                        Row {
                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 12
                            SystemSymbol { name: "person.crop.circle"; size: 28; color: Theme.gold; anchors.verticalCenter: parent.verticalCenter }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                QuorText {
                                    text: modelData.name !== "" ? modelData.name : modelData.email
                                    style: Fonts.style("Manrope-SemiBold", 14, 20, 0)
                                    color: Theme.ivory
                                }
                                QuorText {
                                    text: modelData.email
                                    visible: modelData.name !== ""
                                    style: Fonts.style("Manrope-Regular", 12, 16, 0)
                                    color: Theme.muted
                                }
                            }
                        }
                        MouseArea {
                            id: accountArea
                            anchors.fill: parent
                            onClicked: view.systemLayer.pickAccount(index)
                        }
                    }
                }
                QuorTextField {
                    id: newEmail
                    objectName: "chooserEmail"
                    width: parent.width
                    label: "Add account: email"
                    text: chooserDraft.email
                    onEdited: (value) => chooserDraft.email = value
                }
                QuorTextField {
                    id: newName
                    objectName: "chooserName"
                    width: parent.width
                    label: "Name (optional)"
                    text: chooserDraft.name
                    onEdited: (value) => chooserDraft.name = value
                }
                GoldButton {
                    objectName: "chooserAdd"
                    width: parent.width
                    text: "Add account"
                    isEnabled: chooserDraft.email.indexOf("@") > 0
                    onClicked: view.systemLayer.addAccount(chooserDraft.email, chooserDraft.name)
                }
                QuietButton {
                    objectName: "chooserCancel"
                    width: parent.width
                    text: "Cancel"
                    color: Theme.muted
                    onClicked: view.systemLayer.cancelChooser()
                }
            }
        }
    }

    QtObject {
        id: chooserDraft
        property string email: ""
        property string name: ""
    }
    Connections {
        target: view.systemLayer
        function onChooserChanged() {
            if (view.systemLayer.chooserShown) {
                chooserDraft.email = ""
                chooserDraft.name = ""
            }
        }
    }
}
