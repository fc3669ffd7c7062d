import QtQuick
import QtQuick.Controls.Basic
import QorApp

// The extract link of one proxy, read-only and selectable, with "Copy Link" and "Open Link";
// below it the proxy's addresses in a chosen format, with "Copy all". Only its close icon closes it.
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

        DialogHeader {
            title: qsTr("Extract Link")
            horizontalMargin: dialog.horizontalMargin
            verticalMargin: dialog.verticalMargin
            closeObjectName: "extractClose"
            onCloseClicked: dialog.vm.showExtractResult = false
        }

        Item {
            width: parent.width
            height: dialog.controlHeight + 2 * dialog.verticalMargin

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

        // The same addresses in other formats, to paste elsewhere.
        Item {
            width: parent.width
            height: parent.height - y

            Row {
                id: formatRow
                x: dialog.horizontalMargin
                width: parent.width - 2 * dialog.horizontalMargin
                height: dialog.controlHeight
                Text {
                    id: formatLabel
                    anchors.verticalCenter: parent.verticalCenter
                    width: bodyLabel.width + 12
                    text: qsTr("Format")
                    font.bold: true
                    font.pixelSize: Theme.fontNormal
                    color: Theme.textPrimary
                }
                PillTabs {
                    anchors.verticalCenter: parent.verticalCenter
                    topPadding: 0
                    bottomPadding: 0
                    spacing: 12
                    objectNamePrefix: "exportFormat"
                    labels: dialog.vm.exportFormats
                    currentIndex: dialog.vm.exportFormat
                    onSelected: (index) => dialog.vm.exportFormat = index
                }
            }
            // While other devices may use the ports, their LAN address beside 127.0.0.1.
            Row {
                id: hostRow
                objectName: "exportHostRow"
                anchors.top: formatRow.bottom
                anchors.topMargin: visible ? dialog.verticalMargin : 0
                x: dialog.horizontalMargin
                width: parent.width - 2 * dialog.horizontalMargin
                height: visible ? dialog.controlHeight : 0
                visible: dialog.vm.exportHosts.length > 1
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: formatLabel.width
                    text: qsTr("Address")
                    font.bold: true
                    font.pixelSize: Theme.fontNormal
                    color: Theme.textPrimary
                }
                PillTabs {
                    anchors.verticalCenter: parent.verticalCenter
                    topPadding: 0
                    bottomPadding: 0
                    spacing: 12
                    objectNamePrefix: "exportHost"
                    labels: dialog.vm.exportHosts
                    currentIndex: dialog.vm.exportHost
                    onSelected: (index) => dialog.vm.exportHost = index
                }
            }
            Rectangle {
                anchors.top: hostRow.bottom
                anchors.topMargin: dialog.verticalMargin
                anchors.bottom: parent.bottom
                anchors.bottomMargin: dialog.verticalMargin + dialog.controlHeight + dialog.verticalMargin
                x: dialog.horizontalMargin
                width: parent.width - 2 * dialog.horizontalMargin
                radius: Theme.radiusSmall
                border.width: 1
                border.color: Theme.border
                ScrollView {
                    anchors.fill: parent
                    anchors.margins: 1
                    TextArea {
                        objectName: "exportText"
                        readOnly: true
                        selectByMouse: true
                        text: dialog.vm.exportText
                        font.family: Theme.fontMonospace
                        font.pixelSize: Theme.fontNormal
                        color: Theme.textPrimary
                        selectionColor: Theme.accent
                        background: null
                    }
                }
            }
            PillButton {
                objectName: "exportCopyAll"
                anchors.right: parent.right
                anchors.rightMargin: dialog.horizontalMargin
                anchors.bottom: parent.bottom
                anchors.bottomMargin: dialog.verticalMargin
                width: 100
                height: dialog.controlHeight
                text: qsTr("Copy all")
                onClicked: dialog.vm.copyExport()
            }
        }
    }
}
