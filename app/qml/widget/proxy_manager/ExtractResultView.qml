import QtQuick
import QtQuick.Controls.Basic
import QorApp

// The extract link of one proxy, read-only and selectable, with "Copy Link" and "Open Link".
// Only its close icon closes it.
ModalDialog {
    id: dialog
    objectName: "extractResultView"
    required property ProxyListViewModel vm
    readonly property int horizontalMargin: vm.extractDialogHorizontalMargin
    readonly property int verticalMargin: vm.extractDialogVerticalMargin
    readonly property int controlHeight: vm.extractDialogControlHeight

    width: vm.extractDialogWidth
    height: vm.extractDialogHeight
    padding: 0
    visible: vm.showExtractResult
    onClosed: vm.showExtractResult = false
    // The start of the link (scheme, address, route) is what a reader checks.
    onOpened: linkField.cursorPosition = 0

    radius: Theme.radiusDialog

    Column {
        anchors.fill: parent

        Item {
            width: parent.width
            height: titleText.implicitHeight + 2 * dialog.verticalMargin
            Text {
                id: titleText
                x: dialog.horizontalMargin
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Extract Link")
                font.bold: true
                font.pixelSize: Theme.fontTitle
                color: Theme.textPrimary
            }
            HoverIcon {
                objectName: "extractClose"
                anchors.right: parent.right
                anchors.rightMargin: dialog.horizontalMargin - 7
                anchors.verticalCenter: parent.verticalCenter
                image: "close.png"
                iconSize: 16
                onClicked: dialog.vm.showExtractResult = false
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Theme.divider
        }

        Item {
            width: parent.width
            height: parent.height - y

            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: dialog.horizontalMargin
                width: parent.width - 2 * dialog.horizontalMargin

                Text {
                    id: bodyLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Extract Link")
                    font.bold: true
                    font.pixelSize: Theme.fontNormal
                    color: Theme.textPrimary
                }
                Item {
                    width: 12
                    height: 1
                }
                Rectangle {
                    width: parent.width - bodyLabel.width - buttons.width - 12 - 20
                    height: dialog.controlHeight
                    radius: Theme.radiusSmall
                    border.width: 1
                    border.color: Theme.border

                    TextInput {
                        id: linkField
                        objectName: "extractLink"
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        verticalAlignment: TextInput.AlignVCenter
                        clip: true
                        readOnly: true
                        selectByMouse: true
                        text: dialog.vm.extractLinkController
                        font.pixelSize: Theme.fontNormal
                        color: Theme.textPrimary
                        selectionColor: Theme.accent
                    }
                }
                Item {
                    width: 20
                    height: 1
                }
                Row {
                    id: buttons
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 20
                    PillButton {
                        objectName: "extractCopyLink"
                        width: 100
                        height: dialog.controlHeight
                        text: qsTr("Copy Link")
                        onClicked: Utils.copyText(dialog.vm.extractLinkController)
                    }
                    PillButton {
                        objectName: "extractOpenLink"
                        width: 100
                        height: dialog.controlHeight
                        filled: false
                        outline: Theme.accent
                        textColor: Theme.accent
                        text: qsTr("Open Link")
                        onClicked: Utils.jumpBrowser(dialog.vm.extractLinkController)
                    }
                }
            }
        }
    }
}
