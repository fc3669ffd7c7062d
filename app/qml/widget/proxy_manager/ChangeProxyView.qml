import QtQuick
import QtQuick.Controls.Basic
import QorApp

// The change dialog of one proxy: "Proxy on port" and its ports, then the shared fields. Only
// its close icon, or a saved change, closes it; a refusal leaves the form as it was.
ModalDialog {
    id: dialog
    objectName: "changeProxyView"
    required property ChangeProxyViewModel vm
    required property SearchViewModel search
    signal saveRequested()
    signal countryPicked(string name)
    signal statePicked(string name)
    signal cityPicked(string name)

    width: 480
    height: vm.dialogHeight + fields.messagesHeight
    leftPadding: 20
    rightPadding: 20
    topPadding: 20
    bottomPadding: 0
    visible: vm.showDialog
    onClosed: vm.showDialog = false

    // A tap on the dialog outside its controls (its header, its margins) puts an open area list
    // away; the first child, so under every control.
    MouseArea {
        anchors.fill: parent
        anchors.leftMargin: -dialog.leftPadding
        anchors.rightMargin: -dialog.rightPadding
        anchors.topMargin: -dialog.topPadding
        anchors.bottomMargin: -dialog.bottomPadding
        onClicked: dialog.search.removeAllSearchView()
    }


    // One space between the words and the ports, as in a sentence.
    TextMetrics {
        id: headerSpace
        text: " "
        font.bold: true
        font.pixelSize: Theme.fontTitle
    }
    Row {
        id: header
        spacing: headerSpace.advanceWidth
        Text {
            text: qsTr("Proxy on port")
            font.bold: true
            font.pixelSize: Theme.fontTitle
            color: Theme.textPrimary
        }
        Text {
            objectName: "changePorts"
            text: dialog.vm.portsText
            font.bold: true
            font.pixelSize: Theme.fontTitle
            color: Theme.textPrimary
        }
    }
    HoverIcon {
        objectName: "changeClose"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: -7
        image: "close.png"
        iconSize: 16
        onClicked: dialog.close()
    }

    ProxyFormFields {
        id: fields
        y: header.height + 20
        width: parent.width
        vm: dialog.vm
        search: dialog.search
        prefix: "change"
        onCountryPicked: (name) => dialog.countryPicked(name)
        onStatePicked: (name) => dialog.statePicked(name)
        onCityPicked: (name) => dialog.cityPicked(name)

        Item {
            width: parent.width
            height: 20 + 30
            PillButton {
                objectName: "changeSave"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: 140
                height: 30
                text: qsTr("Save changes")
                onClicked: dialog.saveRequested()
            }
        }
    }
}
