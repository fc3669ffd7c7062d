import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QorApp

// The request log of one proxy: its latest connections and requests, newest first, updated while
// the panel is open. The filters pick the rows shown, "Export CSV" saves them. Only its close icon
// (or Escape) closes it.
ModalDialog {
    id: dialog
    objectName: "requestLogView"
    required property RequestLogViewModel vm
    readonly property int margin: 20
    readonly property var weights: [6, 6, 16, 30, 5, 9, 9]
    readonly property var columnWidths: {
        const total = weights.reduce((sum, weight) => sum + weight, 0)
        const inner = width - 2 * margin
        return weights.map(weight => inner * weight / total)
    }

    width: 1080
    height: 560
    padding: 0
    visible: vm.visible
    onClosed: vm.close()
    radius: Theme.radiusDialog

    // One of the two result filters: filled while chosen.
    component FilterChoice: PillButton {
        property bool chosen
        width: 72
        height: 28
        filled: chosen
    }

    Column {
        anchors.fill: parent

        DialogHeader {
            id: header
            title: qsTr("Request log") + " · " + dialog.vm.proxyName
            closeObjectName: "requestLogClose"
            onCloseClicked: dialog.vm.close()
        }

        Item {
            id: toolbar
            x: dialog.margin
            width: parent.width - 2 * dialog.margin
            height: 52

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                FilteredTextField {
                    objectName: "requestLogFilter"
                    width: 260
                    height: 32
                    font.pixelSize: Theme.fontNormal
                    placeholderText: qsTr("Filter by host, status or result")
                    value: dialog.vm.filterText
                    onEdited: (text) => dialog.vm.filterText = text
                    focused: activeFocus
                }
                FilterChoice {
                    objectName: "requestLogAll"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("All")
                    chosen: !dialog.vm.failedOnly
                    onClicked: dialog.vm.failedOnly = false
                }
                FilterChoice {
                    objectName: "requestLogFailed"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Failed")
                    fill: Theme.danger
                    chosen: dialog.vm.failedOnly
                    onClicked: dialog.vm.failedOnly = true
                }
            }

            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Record requests")
                    font.pixelSize: Theme.fontNormal
                    color: Theme.textPrimary
                }
                Switch {
                    id: recordSwitch
                    objectName: "requestLogRecord"
                    anchors.verticalCenter: parent.verticalCenter
                    checked: dialog.vm.recording
                    // The switch shows what the core has; the answer moves it.
                    onToggled: {
                        dialog.vm.setRecording(checked)
                        checked = Qt.binding(() => dialog.vm.recording)
                    }
                }
                PillButton {
                    objectName: "requestLogExport"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 110
                    height: 30
                    text: qsTr("Export CSV")
                    enabled: dialog.vm.shownCount > 0
                    onClicked: saveDialog.open()
                }
            }
        }

        // Why there is less to see than the user may expect: recording off, or the log unreadable.
        Rectangle {
            objectName: "requestLogNotice"
            x: dialog.margin
            width: parent.width - 2 * dialog.margin
            height: visible ? 30 : 0
            visible: !dialog.vm.recording || dialog.vm.error.length > 0
            radius: Theme.radiusSmall
            color: dialog.vm.error.length > 0 ? Theme.surfaceMuted : Theme.accentPale
            Text {
                objectName: "requestLogNoticeText"
                x: 12
                width: parent.width - 24
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: dialog.vm.error.length > 0 ? qsTr("The log could not be read: %1").arg(qsTr(dialog.vm.error))
                    : qsTr("Recording is off: new requests are not logged.")
                font.pixelSize: Theme.fontNormal
                color: dialog.vm.error.length > 0 ? Theme.danger : Theme.textSecondary
            }
        }
        Item {
            width: 1
            height: 8
            visible: !dialog.vm.recording || dialog.vm.error.length > 0
        }

        Rectangle {
            id: columnHeader
            x: dialog.margin
            width: parent.width - 2 * dialog.margin
            height: 32
            radius: Theme.radiusSmall
            color: Theme.surfaceMuted
            Row {
                anchors.fill: parent
                Repeater {
                    model: [qsTr("Time"), qsTr("Protocol"), qsTr("Target"), qsTr("Result"),
                        qsTr("Status"), qsTr("Traffic"), qsTr("Duration")]
                    Item {
                        required property int index
                        required property string modelData
                        // Qt 6.4's qmllint does not see this file's ids inside a delegate; they are in scope there.
                        width: dialog.columnWidths[index] // qmllint disable unqualified
                        height: columnHeader.height // qmllint disable unqualified
                        Text {
                            x: 12
                            width: parent.width - 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: parent.modelData
                            elide: Text.ElideRight
                            font.pixelSize: Theme.fontNormal
                            color: Theme.textMuted
                        }
                    }
                }
            }
        }

        ListView {
            id: entries
            objectName: "requestLogList"
            x: dialog.margin
            width: parent.width - 2 * dialog.margin
            height: dialog.height - header.height - toolbar.height - columnHeader.height
                    - (dialog.vm.recording && dialog.vm.error.length === 0 ? 0 : 38) - footer.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: dialog.vm.rows
            ScrollBar.vertical: ScrollBar {}
            delegate: RequestLogRow {
                // Qt 6.4's qmllint does not see this file's ids inside a delegate; they are in scope there.
                width: entries.width // qmllint disable unqualified
                columnWidths: dialog.columnWidths // qmllint disable unqualified
            }

            Text {
                objectName: "requestLogEmpty"
                anchors.centerIn: parent
                visible: entries.count === 0
                text: dialog.vm.entryCount > 0 ? qsTr("No entry matches the filters")
                                               : qsTr("No requests through this proxy yet")
                font.pixelSize: Theme.fontNormal
                color: Theme.textMuted
            }
        }

        Item {
            id: footer
            x: dialog.margin
            width: parent.width - 2 * dialog.margin
            height: 36
            Text {
                objectName: "requestLogCount"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("%1 of %2 entries shown").arg(dialog.vm.shownCount).arg(dialog.vm.entryCount)
                font.pixelSize: Theme.fontSmall
                color: Theme.textSecondary
            }
        }

        // Inside the column: the dialog finds its window through an item.
        FileDialog {
            id: saveDialog
            objectName: "requestLogSaveDialog"
            title: qsTr("Export CSV")
            fileMode: FileDialog.SaveFile
            defaultSuffix: "csv"
            nameFilters: [qsTr("CSV files (*.csv)")]
            currentFolder: dialog.vm.exportFolder
            selectedFile: dialog.vm.exportFolder + "/" + dialog.vm.exportFileName
            onAccepted: dialog.vm.exportCsv(selectedFile)
        }
    }
}
