import QtQuick
import QorApp

// An icon that swaps its image while the pointer is over it and reports enter, leave and tap.
Item {
    id: icon
    property string image             // shown normally
    property string hoverImage: image // shown while hovered
    property int iconSize: 18
    readonly property bool hovered: area.containsMouse
    signal clicked()
    signal entered()
    signal exited()

    implicitWidth: 30
    implicitHeight: 30

    Image {
        anchors.centerIn: parent
        width: icon.iconSize
        height: icon.iconSize
        // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
        sourceSize: Qt.size(icon.iconSize * 2, icon.iconSize * 2) // qmllint disable type
        source: Utils.imageWithName(icon.hovered ? icon.hoverImage : icon.image)
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: icon.clicked()
        onEntered: icon.entered()
        onExited: icon.exited()
    }
}
