import QtQuick
import QorApp

// The tutorial page: code samples in ten languages for using the local ports from one's own
// programs. It covers the proxy screen until its Back link is tapped.
Rectangle {
    id: page
    objectName: "tutorialPage"
    required property TutorialViewModel vm
    required property HoverManager hover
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
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 20
        radius: Theme.radiusPanel
        border.color: Theme.border
        border.width: 1

        Column {
            id: column
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            anchors.topMargin: 14

            Text {
                id: title
                text: qsTr("Integrate Proxy Manager with your code")
                font.bold: true
                font.pixelSize: Theme.fontTitle
                color: Theme.textPrimary
            }

            PillTabs {
                id: codeTabs
                objectNamePrefix: "codeTab"
                labels: page.vm.codeTypes
                currentIndex: page.vm.codeTypeIndex
                onSelected: (index) => page.vm.selectCodeType(index)
            }

            TutorialCodeExampleWidget {
                width: parent.width
                height: column.height - title.height - codeTabs.height - 20
                vm: page.vm
                hover: page.hover
            }
        }
    }
}
