import QtQuick
import QorApp

// The manual configuration page: a Back link over a bordered panel.
Rectangle {
    id: page
    color: "white"

    // Taps must not reach the screen below.
    MouseArea {
        anchors.fill: parent
    }

    BackLink {
        id: back
        x: 20
        y: 10
        onClicked: HomePageController.showConfigSetting = false
    }

    Rectangle {
        anchors.top: back.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        radius: 10
        border.color: "#E5E5E5"
        border.width: 1

        Text {
            x: 20
            y: 14
            text: qsTr("Manual configuration")
            font.bold: true
            font.pixelSize: 14
        }
    }
}
