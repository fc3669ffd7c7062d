import QtQuick
import QorApp

// The manual configuration page: a Back link over a bordered panel with the configuration editor
// and the control API reference. The owner hides the page on backRequested.
Rectangle {
    id: page
    objectName: "configSettingPage"
    required property TutorialViewModel vm
    color: Theme.surface

    signal backRequested()
    signal saveRequested()

    // Taps must not reach the screen below.
    MouseArea {
        anchors.fill: parent
    }

    BackLink {
        id: back
        objectName: "configSettingBack"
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
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 20
        radius: Theme.radiusPanel
        border.color: Theme.panelBorder
        border.width: 1

        Column {
            id: column
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            anchors.topMargin: 14

            Text {
                id: title
                text: qsTr("Manual configuration")
                font.bold: true
                font.pixelSize: Theme.fontTitle
                color: Theme.textPrimary
            }

            TutorialManualWidget {
                width: parent.width
                height: column.height - title.height
                vm: page.vm
                onSaveRequested: page.saveRequested()
            }
        }
    }
}
