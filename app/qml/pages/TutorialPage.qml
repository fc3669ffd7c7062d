import QtQuick
import QorApp

// The tutorial page: it covers the proxy screen until its Back link is tapped.
Rectangle {
    id: page
    objectName: "tutorialPage"
    color: Theme.surface
    signal back()

    // Taps must not reach the screen below.
    MouseArea {
        anchors.fill: parent
    }

    BackLink {
        id: backLink
        objectName: "tutorialBack"
        x: 20
        y: 10
        onClicked: page.back()
    }

    Rectangle {
        anchors.top: backLink.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        radius: Theme.radiusPanel
        border.color: Theme.border
        border.width: 1

        Text {
            x: 20
            y: 14
            text: qsTr("Integrate Proxy Manager with your code")
            font.bold: true
            font.pixelSize: Theme.fontTitle
            color: Theme.textPrimary
        }
    }
}
