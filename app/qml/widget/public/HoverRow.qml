import QtQuick
import QorApp

// A row of an icon and texts that turn blue under the pointer. `hovered` comes from a view
// model, which the row keeps informed through hoverChange.
Item {
    id: row
    property string normalIcon
    property string hoverIcon
    property bool hovered: false
    property alias content: texts.data
    readonly property color textColor: hovered ? Theme.accent : Theme.textSecondary
    signal tapped()
    signal hoverChange(bool hovered)

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            source: Utils.imageWithName(row.hovered ? row.hoverIcon : row.normalIcon)
            // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
            sourceSize: Qt.size(20, 20) // qmllint disable type
        }
        Row {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
        }
    }

    HoverHandler {
        onHoveredChanged: row.hoverChange(hovered)
    }
    TapHandler {
        onTapped: row.tapped()
    }
}
