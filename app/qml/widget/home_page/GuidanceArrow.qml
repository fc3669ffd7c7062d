import QtQuick
import QorApp

// A thin blue line 60 long ending in an arrow head, between two boxes of the guidance strip.
Item {
    width: 60 + head.width - 6
    height: 30

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 60
        height: 1
        color: Theme.accent
    }
    Image {
        id: head
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        source: Utils.imageWithName("arrowRightBlue.png")
        // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
        sourceSize: Qt.size(14, 14) // qmllint disable type
    }
}
