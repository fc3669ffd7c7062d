import QtQuick
import QtQuick.Controls.Basic
import QorApp

// The floating list under an area field: one row per shown entry, a flag before countries.
Rectangle {
    id: list
    required property AreaListModel model
    signal picked(string name)
    // No rows: the list would be an empty box over the form, and the field says why.
    readonly property bool empty: rows.count === 0

    width: 200
    radius: 2
    border.width: 1
    border.color: Theme.border
    color: Theme.surface

    ListView {
        id: rows
        objectName: "areaListView"
        anchors.fill: parent
        anchors.margins: 1
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: list.model
        currentIndex: -1
        ScrollBar.vertical: ScrollBar {}

        delegate: Rectangle {
            id: cell
            required property int index
            required property string name
            required property string label
            required property string flagSource
            objectName: "areaCell" + index
            width: ListView.view.width
            height: 30
            color: cellHover.hovered ? Theme.rowHover : Theme.surface
            HoverHandler { id: cellHover }

            Row {
                x: 6
                width: parent.width - 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                RoundFlag {
                    visible: cell.flagSource !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    source: cell.flagSource
                    background: cell.color
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Utils.breakWord(cell.label)
                    font.pixelSize: Theme.fontNormal
                    color: cellHover.hovered ? Theme.accent : Theme.slate
                }
            }
            MouseArea {
                anchors.fill: parent
                // Qt 6.4's qmllint does not see this file's ids inside a delegate or component; they are in scope there.
                onClicked: list.picked(cell.name) // qmllint disable unqualified
            }
        }
    }
}
