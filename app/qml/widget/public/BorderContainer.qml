import QtQuick
import QorApp

// A framed box with rounded corners, its content centred.
Rectangle {
    id: box
    default property alias content: inner.data
    color: "transparent"
    border.width: 1
    border.color: Theme.border

    Item {
        id: inner
        anchors.fill: parent
    }
}
