import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QorApp

// The create dialog: 480 wide, as high as the form needs; only its close icon (or a created
// proxy) closes it.
Popup {
    id: dialog
    objectName: "createProxyView"
    required property CreateProxyViewModel vm

    anchors.centerIn: T.Overlay.overlay
    width: 480
    height: vm.dialogHeight
    padding: 20
    modal: true
    closePolicy: Popup.NoAutoClose

    background: Rectangle {
        radius: Theme.radiusPanel
        color: Theme.surface
    }
    T.Overlay.modal: Rectangle { color: Theme.scrim }

    HoverIcon {
        objectName: "createClose"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: -7
        image: "close.png"
        iconSize: 16
        onClicked: dialog.close()
    }
}
