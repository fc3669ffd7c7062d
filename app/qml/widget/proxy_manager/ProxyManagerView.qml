import QtQuick
import QorApp

// The signed-in user's main screen: the title with the two help entries and "Add new port",
// then the "Proxy ports" panel with the table. The owner opens the pages and dialogs it asks for.
Item {
    id: view
    objectName: "proxyManagerView"
    required property ProxyListViewModel listViewModel
    required property HoverManager hover
    required property SystemProxyViewModel systemProxy
    property int margin: 20
    signal addPortRequested()
    signal tutorialRequested()
    signal configSettingRequested()
    signal editRequested(int row)

    Rectangle {
        id: topBar
        x: view.margin
        width: parent.width - 2 * view.margin
        height: 50
        color: Theme.surface

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Proxy Manager Dashboard")
            font.bold: true
            font.pixelSize: Theme.fontTitle
            color: Theme.textPrimary
        }

        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 20

            HoverIcon {
                objectName: "tutorialIcon"
                anchors.verticalCenter: parent.verticalCenter
                image: "bulbGray.png"
                hoverImage: "bulbBlue.png"
                iconSize: 22
                onEntered: view.hover.tutorialHovered = true
                onExited: view.hover.tutorialHovered = false
                onClicked: view.tutorialRequested()
            }
            HoverIcon {
                objectName: "configSettingIcon"
                anchors.verticalCenter: parent.verticalCenter
                image: "configSettingGray.png"
                hoverImage: "configSettingBlue.png"
                iconSize: 22
                onEntered: view.hover.configSettingHovered = true
                onExited: view.hover.configSettingHovered = false
                onClicked: view.configSettingRequested()
            }
            PillButton {
                objectName: "addNewPort"
                anchors.verticalCenter: parent.verticalCenter
                width: 114
                height: 30
                text: qsTr("Add new port")
                onClicked: view.addPortRequested()
            }
        }
    }

    Rectangle {
        id: panel
        anchors.top: topBar.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: view.margin
        anchors.rightMargin: view.margin
        anchors.bottomMargin: view.margin
        radius: Theme.radiusPanel
        border.width: 1
        border.color: Theme.border
        color: Theme.surface

        Item {
            id: panelHeader
            x: 20
            width: parent.width - 40
            height: 40

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 4
                    height: 14
                    color: Theme.accent
                }
                Text {
                    text: qsTr("Proxy ports")
                    font.bold: true
                    font.pixelSize: Theme.fontTitle
                    color: Theme.textPrimary
                }
            }
            PillButton {
                objectName: "batchDelete"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: view.listViewModel.hasSelection
                width: 100
                height: 25
                radius: 5
                fill: Theme.danger
                text: qsTr("Batch delete")
                onClicked: batchDeleteDialog.open()
            }
        }

        ProxyList {
            anchors.top: panelHeader.bottom
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 10
            x: 20
            width: parent.width - 40
            vm: view.listViewModel
            hover: view.hover
            systemProxy: view.systemProxy
            onEditRequested: (row) => view.editRequested(row)
        }
    }

    HoverToast {
        objectName: "tutorialTooltip"
        visible: view.hover.tutorialHovered
        y: 40
        anchors.right: parent.right
        anchors.rightMargin: 100
        width: 180
        z: 2
        text: qsTr("How to use Proxy Manager")
    }
    HoverToast {
        objectName: "configSettingTooltip"
        visible: view.hover.configSettingHovered
        y: 40
        anchors.right: parent.right
        anchors.rightMargin: 60
        width: 150
        z: 2
        text: qsTr("Manual Configuration")
    }

    ConfirmDialog {
        id: batchDeleteDialog
        objectName: "batchDeleteDialog"
        message: view.listViewModel.selectedCount === 1
                 ? qsTr("Are you sure to delete 1 proxy?")
                 : qsTr("Are you sure to delete %1 proxies?").arg(view.listViewModel.selectedCount)
        onSure: view.listViewModel.batchDeleteProxy()
    }

    ExtractResultView {
        vm: view.listViewModel
    }
    ProxyCheckView {
        vm: view.listViewModel.check
    }
    TrafficChartView {
        vm: view.listViewModel.stats
    }
    RequestLogView {
        vm: view.listViewModel.requestLog
    }
}
