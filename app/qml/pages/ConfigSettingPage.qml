import QtQuick
import QorApp

// The manual configuration page: a Back link over a bordered panel. The owner hides the page on
// backRequested.
Rectangle {
    id: page
    color: Theme.surface

    signal backRequested()

    // Taps must not reach the screen below.
    MouseArea {
        anchors.fill: parent
    }

    BackLink {
        id: back
        x: 20
        y: 10
        onClicked: page.backRequested()
    }

    Rectangle {
        anchors.top: back.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        radius: Theme.radiusPanel
        border.color: Theme.panelBorder
        border.width: 1

        Text {
            x: 20
            y: 14
            text: qsTr("Manual configuration")
            font.bold: true
            font.pixelSize: Theme.fontTitle
        }
    }
}
