import QtQuick
import QtQuick.Controls.Basic
import QorApp

// A one-line text field in the dialogs' frame (200 by 30, radius 6, 10 of inner padding).
TextField {
    id: field
    width: 200
    height: 30
    leftPadding: 10
    rightPadding: 10
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    font.pixelSize: Theme.fontNormal
    color: Theme.textPrimary
    placeholderTextColor: Theme.placeholder
    selectByMouse: true
    background: Rectangle {
        radius: Theme.radiusControl
        border.width: 1
        border.color: field.activeFocus ? Theme.accent : Theme.border
        color: Theme.surface
    }
}
