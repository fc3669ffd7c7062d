import QtQuick
import QtQuick.Controls.Basic
import QorApp

// "Allow devices on my network" in the account panel: the switch, what it exposes, and the
// control API's key while it is on.
Column {
    id: section
    spacing: 4
    bottomPadding: 4

    required property LanAccessViewModel vm

    Row {
        width: parent.width
        height: 28
        spacing: 4

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - lanSwitch.width - 4
            text: qsTr("Allow devices on my network")
            wrapMode: Text.WordWrap
            font.pixelSize: Theme.fontNormal
            color: Theme.textPrimary
        }
        Switch {
            id: lanSwitch
            objectName: "lanAccessSwitch"
            anchors.verticalCenter: parent.verticalCenter
            checked: section.vm.enabled
            // The switch shows what the core has; the answer moves it.
            onToggled: {
                section.vm.setEnabled(checked)
                checked = Qt.binding(() => section.vm.enabled)
            }
        }
    }

    Text {
        width: parent.width
        text: qsTr("Other devices on this network can then use your proxy ports, and the control API with its key.")
        wrapMode: Text.WordWrap
        font.pixelSize: Theme.fontSmall
        color: Theme.textSecondary
    }

    Text {
        visible: section.vm.enabled
        width: parent.width
        text: qsTr("API key:")
        font.pixelSize: Theme.fontSmall
        color: Theme.textSecondary
    }
    TextEdit {
        objectName: "lanAccessSecret"
        visible: section.vm.enabled
        width: parent.width
        text: section.vm.shownSecret
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        font.pixelSize: Theme.fontSmall
        font.family: "monospace"
        color: Theme.accent
    }
}
