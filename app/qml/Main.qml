import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QorApp

// The main window: hidden until WindowUtil has sized, centred and shown it.
ApplicationWindow {
    id: mainWindow
    objectName: "mainWindow"
    visible: false
    flags: Qt.Window | Qt.FramelessWindowHint
    title: "QorManager"
    width: 1200
    height: 640
    minimumWidth: 1200
    minimumHeight: 640
    color: "white"
    font.family: "MicrosoftYaHei"

    HomePage {
        anchors.fill: parent
    }

    // In the popups' layer and above them, so a toast raised from a dialog is seen over it.
    LoadingOverlayView {
        parent: T.Overlay.overlay
        anchors.fill: parent
        z: 1000
    }
}
