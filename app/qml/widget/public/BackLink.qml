import QtQuick
import QorApp

// "Back" with its arrow, 60 by 20.
Item {
    id: link
    width: 60
    height: 20
    signal clicked()

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/images/back.svg"
            // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
            sourceSize: Qt.size(14, 14) // qmllint disable type
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Back")
            font.pixelSize: Theme.fontNormal
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: link.clicked()
    }
}
