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
    // A tap on the dialog itself outside its controls (to put an open list away).
    signal backgroundTapped()

    anchors.centerIn: T.Overlay.overlay
    modal: true
    focus: true
    closePolicy: closesOnEscape ? Popup.CloseOnEscape : Popup.NoAutoClose

    background: Rectangle {
        radius: dialog.radius
        color: Theme.surface
    }
    // The first of the dialog's children, so under every control an owner adds; it reaches into
    // the padding, so the whole face of the dialog counts.
    MouseArea {
        anchors.fill: parent
        anchors.leftMargin: -dialog.leftPadding
        anchors.rightMargin: -dialog.rightPadding
        anchors.topMargin: -dialog.topPadding
        anchors.bottomMargin: -dialog.bottomPadding
        onClicked: dialog.backgroundTapped()
    }
    T.Overlay.modal: Rectangle { color: Theme.scrim }
}
