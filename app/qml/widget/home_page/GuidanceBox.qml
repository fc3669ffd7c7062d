import QtQuick
import QorApp

// One labelled box of the guidance strip, 30 high with fully rounded ends.
Rectangle {
    id: box
    height: 30
    radius: height / 2
    color: filled ? Theme.accent : Theme.surface
    border.width: filled ? 0 : 1
    border.color: Theme.border

    property string label
    property bool filled: false
    property string icon

    Row {
        anchors.centerIn: parent
        spacing: 4

        Image {
            anchors.verticalCenter: parent.verticalCenter
            visible: box.icon !== ""
            width: 16
            height: 16
            source: box.icon !== "" ? Utils.imageWithName(box.icon) : ""
            sourceSize: Qt.size(16, 16)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr(box.label)
            font.pixelSize: Theme.fontNormal
            color: box.filled ? Theme.textOnAccent : Theme.textPrimary
        }
    }
}
