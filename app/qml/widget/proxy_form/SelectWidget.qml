import QtQuick
import QtQuick.Controls.Basic
import QorApp

// A drop-down over a list of {label, value} choices. The button shows the chosen item's label,
// else the first item's, else "请选择"; the chosen value is blue in the list.
Item {
    id: select
    required property var items
    property string value
    property int popupWidth: 200
    property int popupHeight: 200
    property int entryHeight: 30
    property int popupOffsetX: 11
    signal chosen(string value)

    implicitWidth: 200
    implicitHeight: 30

    property string lastTitle: "请选择"
    readonly property string title: {
        const match = items.find(item => item.value === value)
        if (match) return qsTr(match.label)
        if (items.length > 0) return qsTr(items[0].label)
        return lastTitle
    }
    onTitleChanged: lastTitle = title

    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusControl
        border.width: 1
        border.color: popup.opened ? Theme.accent : Theme.border
        color: Theme.surface

        Text {
            objectName: "selectTitle"
            x: 10
            width: parent.width - 40
            anchors.verticalCenter: parent.verticalCenter
            text: select.title
            elide: Text.ElideRight
            font.pixelSize: Theme.fontNormal
            color: Theme.textPrimary
        }
        Image {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
            sourceSize: Qt.size(28, 28) // qmllint disable type
            source: Utils.imageWithName(popup.opened ? "dropUp.png" : "dropDown.png")
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onPressed: popup.opened ? popup.close() : popup.open()
        }
    }

    Popup {
        id: popup
        objectName: "selectPopup"
        x: select.popupOffsetX - 11
        y: select.height
        width: select.popupWidth
        height: Math.min(select.popupHeight, select.items.length * select.entryHeight + 2)
        padding: 1
        closePolicy: Popup.CloseOnPressOutsideParent | Popup.CloseOnEscape
        background: Rectangle {
            radius: Theme.radiusSmall
            color: Theme.surface
            border.width: 1
            border.color: Theme.border
        }

        ListView {
            anchors.fill: parent
            clip: true
            model: select.items
            boundsBehavior: Flickable.StopAtBounds
            delegate: Rectangle {
                id: entry
                required property var modelData
                required property int index
                // Qt 6.4's qmllint does not see this file's ids inside a delegate or component; they are in scope there.
                objectName: select.objectName + "Item" + index // qmllint disable unqualified
                width: ListView.view.width
                height: select.entryHeight // qmllint disable unqualified
                color: itemHover.hovered ? Theme.rowHover : Theme.surface
                HoverHandler { id: itemHover }
                Text {
                    x: 10
                    width: parent.width - 20
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr(entry.modelData.label)
                    elide: Text.ElideRight
                    font.pixelSize: Theme.fontNormal
                    color: entry.modelData.value === select.value ? Theme.accent : Theme.textPrimary
                }
                MouseArea {
                    anchors.fill: parent
                    // The owner stores the value; `value` follows it from there.
                    onClicked: {
                        // Qt 6.4's qmllint does not see this file's ids inside a delegate or component; they are in scope there.
                        select.chosen(entry.modelData.value) // qmllint disable unqualified
                        popup.close()
                    }
                }
            }
        }
    }
}
