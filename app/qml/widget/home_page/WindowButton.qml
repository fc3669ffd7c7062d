import QtQuick

// A 40 by 40 button of the top bar with its icon centred.
Rectangle {
    id: button
    width: 40
    height: 40
    color: area.containsMouse ? hoverColor : baseColor

    property url icon
    property color hoverColor
    property color baseColor
    signal clicked()

    Image {
        anchors.centerIn: parent
        width: 16
        height: 16
        source: button.icon
        sourceSize: Qt.size(16, 16)
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
