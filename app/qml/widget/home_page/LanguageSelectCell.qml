import QtQuick
import QorApp

// One language of the language dialog: its name and a radio image; the row lightens under the
// pointer.
Rectangle {
    id: cell
    color: hovered ? cell.hoverFill : Theme.surface

    property string name
    property bool isSelected: false
    // Follows the pointer alone: it is read from the handler, never kept, so a row rebuilt or
    // moved under a still pointer cannot keep an old hover.
    readonly property bool hovered: hover.hovered
    signal tapped()

    // The list's own hover and selection colours have no theme role yet.
    readonly property color hoverFill: Theme.choiceHover
    readonly property color selectedText: Theme.choiceSelected

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: radio.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: Utils.breakWord(cell.name)
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: Theme.fontTitle
        color: cell.isSelected ? cell.selectedText : Theme.slate
    }

    Image {
        id: radio
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
        sourceSize: Qt.size(14, 14) // qmllint disable type
        source: Utils.imageWithName(cell.isSelected ? "language_sel.png"
                                    : cell.hovered ? "language_hov.png" : "language_nor.png")
    }

    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: cell.tapped()
    }
}
