import QtQuick
import QorApp

// "Tips": offers to open the account's pay desk. Its buttons or Escape close it.
ConfirmDialog {
    objectName: "rechargeDialog"
    message: vm.rechargeMessage
    visible: vm.showRecharge
    onSure: vm.confirmRecharge()
    onCancel: vm.cancelRecharge()
    onClosed: vm.cancelRecharge()

    required property LoginViewModel vm
}
