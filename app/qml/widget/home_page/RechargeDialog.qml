import QtQuick
import QorApp

// "Tips": offers to open the account's pay desk. Only its buttons close it.
ConfirmDialog {
    objectName: "rechargeDialog"
    message: vm.rechargeMessage
    visible: vm.showRecharge
    onSure: vm.confirmRecharge()
    onCancel: vm.cancelRecharge()

    required property LoginViewModel vm
}
