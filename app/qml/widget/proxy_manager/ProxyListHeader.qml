import QtQuick
import QorApp

// The table's header: the select-all box and the seven column titles, upper corners rounded.
Item {
    id: header
    required property var columnWidths
    required property bool allSelected
    required property var titles
    signal selectAllClicked()

    height: 36

    // Rounded on all corners, with the lower ones covered by a square strip.
    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusPanel
        color: Theme.surfaceMuted
        border.width: 1
        border.color: Theme.border
    }
    Rectangle {
        x: 0
        width: parent.width
        y: parent.height - Theme.radiusPanel
        height: Theme.radiusPanel
        color: Theme.surfaceMuted
        border.width: 1
        border.color: Theme.border
        Rectangle {
            x: 1
            width: parent.width - 2
            y: 0
            height: parent.height - 1
            color: Theme.surfaceMuted
        }
    }

    Row {
        anchors.fill: parent

        Item {
            width: header.columnWidths[0]
            height: header.height
            Row {
                x: 16
                height: parent.height
                spacing: 20
                CheckBoxIcon {
                    objectName: "selectAllBox"
                    width: header.height
                    height: header.height
                    checked: header.allSelected
                    onClicked: header.selectAllClicked()
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: header.titles[0]
                    font.pixelSize: Theme.fontNormal
                    color: Theme.textMuted
                }
            }
        }

        Repeater {
            model: header.titles.length - 1
            Item {
                required property int index
                // Qt 6.4's qmllint does not see this file's ids inside a delegate or component; they are in scope there.
                width: header.columnWidths[index + 1] // qmllint disable unqualified
                height: header.height // qmllint disable unqualified
                Text {
                    x: 16
                    width: parent.width - 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: header.titles[index + 1] // qmllint disable unqualified
                    elide: Text.ElideRight
                    font.pixelSize: Theme.fontNormal
                    color: Theme.textMuted
                }
            }
        }
    }
}
