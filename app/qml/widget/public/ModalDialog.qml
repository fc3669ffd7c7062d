import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QorApp

// A modal dialog centred on the window, which it dims; a tap outside does not close it, only its
// own controls do.
Popup {
    id: dialog
    property int radius: Theme.radiusPanel

    anchors.centerIn: T.Overlay.overlay
    modal: true
    closePolicy: Popup.NoAutoClose

    background: Rectangle {
        radius: dialog.radius
        color: Theme.surface
    }
    T.Overlay.modal: Rectangle { color: Theme.scrim }
}
