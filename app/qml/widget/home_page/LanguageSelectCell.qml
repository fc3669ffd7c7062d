import QtQuick
import QorApp

// One language of the language dialog: its name and a radio image; the row lightens under the
// pointer.
Rectangle {
    id: cell
    color: hovered ? "#EBF1F7" : "white"

    property string name
    property bool isSelected: false
    property bool hovered: false
    signal tapped()

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: radio.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: Utils.breakWord(cell.name)
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 14
        color: cell.isSelected ? "#0D80FF" : "#43556B"
    }

    Image {
        id: radio
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        sourceSize: Qt.size(14, 14)
        source: Utils.imageWithName(cell.isSelected ? "language_sel.png"
                                    : cell.hovered ? "language_hov.png" : "language_nor.png")
    }

    HoverHandler {
        onHoveredChanged: cell.hovered = hovered
    }
    TapHandler {
        onTapped: cell.tapped()
    }
}
