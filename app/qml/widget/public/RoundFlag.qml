import QtQuick
import QorApp

// An 18-by-18 round flag. A ring in the background colour trims the image's corners, which
// costs less than a mask; a flag that does not load shows the peer image instead.
Item {
    id: flag
    property url source
    property color background: Theme.surface
    width: 18
    height: 18

    Image {
        anchors.fill: parent
        fillMode: Image.PreserveAspectCrop
        // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
        sourceSize: Qt.size(36, 36) // qmllint disable type
        source: flag.source
        onStatusChanged: if (status === Image.Error) source = Utils.imageWithName("peer.png")
    }
    Rectangle {
        anchors.centerIn: parent
        width: parent.width + 8
        height: width
        radius: width / 2
        color: "transparent"
        border.width: 4
        border.color: flag.background
    }
}
