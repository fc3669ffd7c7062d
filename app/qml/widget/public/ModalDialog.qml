import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QorApp

// A modal dialog centred on the window, which it dims; a tap outside does not close it, only its
// own controls and Escape do (an owner that must not be put aside clears closesOnEscape). An owner
// that binds `visible` resets its flag in onClosed.
Popup {
    id: dialog
    property int radius: Theme.radiusPanel
    property bool closesOnEscape: true

    anchors.centerIn: T.Overlay.overlay
    modal: true
    focus: true
    closePolicy: closesOnEscape ? Popup.CloseOnEscape : Popup.NoAutoClose

    background: Rectangle {
        radius: dialog.radius
        color: Theme.surface
    }
    T.Overlay.modal: Rectangle { color: Theme.scrim }
}
