import QtQuick
import QtQuick.Controls.Basic
import QorApp

// The create dialog: name, product, area, session, server region and the number of ports. Only
// its close icon, or a created proxy, closes it; a refusal leaves the form as it was.
ModalDialog {
    id: dialog
    objectName: "createProxyView"
    required property CreateProxyViewModel vm
    required property SearchViewModel search
    signal createRequested()
    signal countryPicked(string name)
    signal statePicked(string name)
    signal cityPicked(string name)

    width: 480
    height: vm.dialogHeight + fields.messagesHeight + proxyNumberRow.messageHeight
    padding: 20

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

    Connections {
        target: dialog.vm
        function onProxyCreated() { dialog.close() }
    }

    HoverIcon {
        objectName: "createClose"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: -7
        image: "close.png"
        iconSize: 16
        onClicked: dialog.close()
    }

    ProxyFormFields {
        id: fields
        y: 26
        width: parent.width
        vm: dialog.vm
        search: dialog.search
        prefix: "create"
        onCountryPicked: (name) => dialog.countryPicked(name)
        onStatePicked: (name) => dialog.statePicked(name)
        onCityPicked: (name) => dialog.cityPicked(name)

        FormRow {
            id: proxyNumberRow
            label: qsTr("Proxy Number")
            message: dialog.vm.proxyNumberProblem
            FramedField {
                objectName: "createProxyNumber"
                placeholderText: qsTr("Proxy Number")
                text: dialog.vm.proxyNumberController
                onTextEdited: {
                    dialog.vm.proxyNumberController = text
                    if (text !== dialog.vm.proxyNumberController)
                        text = dialog.vm.proxyNumberController  // a refused edit
                }
                onActiveFocusChanged: if (!activeFocus) dialog.vm.proxyNumberFocusLost()
            }
        }
        Item {
            width: parent.width
            height: 20 + 30
            PillButton {
                objectName: "createProxyPort"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: 140
                height: 30
                text: qsTr("Create Proxy Port")
                onClicked: dialog.createRequested()
            }
        }
    }
}
