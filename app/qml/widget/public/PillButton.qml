import QtQuick
import QorApp

// A rounded text button: filled with `fill` and white text, or white with a border and
// `fill`-coloured text. The pointer shows a hand over it.
Rectangle {
    id: button
    implicitWidth: 88
    implicitHeight: 32
    radius: height / 2
    color: filled ? fill : Theme.surface
    border.width: filled ? 0 : 1
    border.color: outline
    opacity: enabled ? 1 : 0.5

    property string text
    property bool filled: true
    property color fill: Theme.accent
    property color outline: Theme.border
    property color textColor: filled ? Theme.textOnAccent : Theme.textPrimary
    property int fontSize: Theme.fontNormal
    signal clicked()

    Text {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, button.width - 8)
        text: button.text
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: button.fontSize
        color: button.textColor
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
