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
            // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
            sourceSize: Qt.size(16, 16) // qmllint disable type
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr(box.label)
            font.pixelSize: Theme.fontNormal
            color: box.filled ? Theme.textOnAccent : Theme.textPrimary
        }
    }
}
