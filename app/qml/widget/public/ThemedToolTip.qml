import QtQuick
import QtQuick.Controls.Basic
import QorApp

// A tooltip in the App's dark tooltip style, at most 360 pixels wide (longer texts wrap).
ToolTip {
    id: tip
    delay: 300
    padding: 8
    width: Math.min(implicitWidth, 360)
    contentItem: Text {
        text: tip.text
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontNormal
        color: Theme.textOnAccent
    }
    background: Rectangle {
        radius: Theme.radiusSmall
        color: Theme.tooltip
    }
}
