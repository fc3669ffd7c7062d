import QtQuick
import QtQuick.Controls.Basic
import QorApp

// "Tips": offers to open the account's pay desk. Only its buttons close it.
Popup {
    id: dialog
    objectName: "rechargeDialog"
    anchors.centerIn: parent
    width: 320
    padding: 20
    modal: true
    closePolicy: Popup.NoAutoClose
    visible: vm.showRecharge
    onClosed: if (vm.showRecharge) vm.cancelRecharge()

    readonly property var vm: HomePageController.loginViewModel

    background: Rectangle {
        radius: 6
        color: "white"
    }

    Column {
        width: parent.width
        spacing: 16

        Text {
            text: qsTr("Tips")
            font.pixelSize: 16
            font.bold: true
            color: "#333333"
        }
        Text {
            width: parent.width
            text: dialog.vm.rechargeMessage
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: "#43556B"
        }
        Row {
            anchors.right: parent.right
            spacing: 16

            Button {
                objectName: "rechargeCancel"
                text: qsTr("Cancel")
                onClicked: dialog.vm.cancelRecharge()
            }
            Button {
                objectName: "rechargeSure"
                text: qsTr("Sure")
                onClicked: dialog.vm.confirmRecharge()
            }
        }
    }
}
