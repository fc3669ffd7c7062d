import QtQuick

// A 40 by 40 button of the top bar with its icon centred; `hovered` comes from the hover
// manager, which the button keeps informed through hoverChange.
Rectangle {
    id: button
    width: 40
    height: 40
    color: hovered ? hoverColor : baseColor

    property url icon
    property color hoverColor
    property color baseColor
    property bool hovered: false
    signal clicked()
    signal hoverChange(bool hovered)

    Image {
        anchors.centerIn: parent
        width: 16
        height: 16
        source: button.icon
        // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
        sourceSize: Qt.size(16, 16) // qmllint disable type
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onContainsMouseChanged: button.hoverChange(containsMouse)
        onClicked: button.clicked()
    }
}
