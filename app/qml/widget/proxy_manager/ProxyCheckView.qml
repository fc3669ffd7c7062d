import QtQuick
import QtQuick.Controls.Basic
import QorApp

// The "Check" popup of a proxy: the exit IP the proxy gave, where it is and how long the request
// took, or why it failed. Only its close icon closes it.
ModalDialog {
    id: dialog
    objectName: "proxyCheckView"
    required property ProxyCheckViewModel vm
    readonly property int margin: 20

    width: 420
    height: content.implicitHeight
    padding: 0
    visible: vm.visible
    onClosed: vm.visible = false
    radius: Theme.radiusDialog

    component Field: Row {
        property alias label: labelText.text
        property alias value: valueText.text
        property string valueObjectName
        // Qt 6.4's qmllint does not see this file's ids inside a delegate or component; they are in scope there.
        x: dialog.margin // qmllint disable unqualified
        width: dialog.width - 2 * dialog.margin // qmllint disable unqualified
        spacing: 12
        Text {
            id: labelText
            width: 90
            font.pixelSize: Theme.fontNormal
            color: Theme.textMuted
        }
        TextEdit {
            id: valueText
            objectName: parent.valueObjectName
            width: parent.width - 102
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: Theme.fontNormal
            color: Theme.textPrimary
            selectionColor: Theme.accent
        }
    }

    Column {
        id: content
        width: parent.width
        spacing: 12
        bottomPadding: dialog.margin

        DialogHeader {
            title: qsTr("Check") + " · " + dialog.vm.proxyName
            closeObjectName: "checkClose"
            onCloseClicked: dialog.vm.visible = false
        }

        Row {
            visible: dialog.vm.busy
            x: dialog.margin
            spacing: 10
            BusyIndicator {
                width: 24
                height: 24
                running: dialog.vm.busy
            }
            Text {
                objectName: "checkBusy"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Checking the exit IP…")
                font.pixelSize: Theme.fontNormal
                color: Theme.textSecondary
            }
        }

        Field {
            visible: !dialog.vm.busy && dialog.vm.ok
            label: qsTr("Exit IP")
            value: dialog.vm.ip
            valueObjectName: "checkIp"
        }
        Field {
            visible: !dialog.vm.busy && dialog.vm.ok
            label: qsTr("Location")
            value: dialog.vm.location || "—"
            valueObjectName: "checkLocation"
        }
        Field {
            visible: !dialog.vm.busy && !dialog.vm.ok
            label: qsTr("Failed")
            value: dialog.vm.error
            valueObjectName: "checkError"
        }
        Field {
            visible: !dialog.vm.busy && dialog.vm.latencyText !== ""
            label: qsTr("Latency")
            value: dialog.vm.latencyText
            valueObjectName: "checkLatency"
        }
    }
}
