import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QorApp

// The create dialog: name, product, area, session, server region and the number of ports. Only
// its close icon, or a created proxy, closes it; a refusal leaves the form as it was.
Popup {
    id: dialog
    objectName: "createProxyView"
    required property CreateProxyViewModel vm
    required property SearchViewModel search
    signal createRequested()
    signal countryPicked(string name)
    signal statePicked(string name)
    signal cityPicked(string name)

    anchors.centerIn: T.Overlay.overlay
    width: 480
    height: vm.dialogHeight
    padding: 20
    modal: true
    closePolicy: Popup.NoAutoClose

    background: Rectangle {
        radius: Theme.radiusPanel
        color: Theme.surface
    }
    T.Overlay.modal: Rectangle { color: Theme.scrim }

    Connections {
        target: dialog.vm
        function onProxyCreated() { dialog.close() }
    }

    // A tap outside the controls closes the open area list.
    MouseArea {
        anchors.fill: parent
        onClicked: dialog.search.removeAllSearchView()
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

    Column {
        id: form
        y: 26
        width: parent.width
        spacing: 6

        FormRow {
            label: qsTr("Proxy Name")
            FramedField {
                objectName: "createName"
                placeholderText: qsTr("Proxy Name")
                text: dialog.vm.nameController
                onTextEdited: dialog.vm.nameController = text
            }
        }
        FormRow {
            label: qsTr("Proxy Type")
            SelectWidget {
                objectName: "createProxyType"
                items: dialog.vm.proxyTypeItems
                value: dialog.vm.selectedZone
                onChosen: (value) => dialog.vm.selectedZone = value
            }
        }
        FormRow {
            id: countryRow
            label: qsTr("Select Country/Region")
            AreaField {
                objectName: "createCountry"
                text: dialog.search.countryController
                listShown: dialog.search.isShowCountrySearch
                onEdited: (text) => {
                    dialog.search.countryController = text
                    dialog.search.searchCountry(dialog.search.countryController)
                }
                onOpenList: dialog.search.showCountrySearchView()
                onFlipList: dialog.search.flipCountrySearchView()
            }
        }
        FormRow {
            id: stateRow
            label: qsTr("Select State")
            AreaField {
                objectName: "createState"
                text: dialog.search.stateController
                listShown: dialog.search.isShowStateSearch
                onEdited: (text) => {
                    dialog.search.stateController = text
                    dialog.search.searchState(dialog.search.stateController)
                }
                onOpenList: dialog.search.showStateSearchView()
                onFlipList: dialog.search.flipStateSearchView()
            }
        }
        FormRow {
            id: cityRow
            label: qsTr("Select City")
            AreaField {
                objectName: "createCity"
                text: dialog.search.cityController
                listShown: dialog.search.isShowCitySearch
                onEdited: (text) => {
                    dialog.search.cityController = text
                    dialog.search.searchCity(dialog.search.cityController)
                }
                onOpenList: dialog.search.showCitySearchView()
                onFlipList: dialog.search.flipCitySearchView()
            }
        }
        FormRow {
            label: qsTr("Session Type")
            SelectWidget {
                objectName: "createSessionType"
                items: dialog.vm.sessionTypeItems
                value: String(dialog.vm.selectedIpType)
                onChosen: (value) => dialog.vm.selectedIpType = parseInt(value)
            }
        }
        SessionTimeRow {
            objectName: "createSessionTime"
            visible: dialog.vm.selectedIpType === 2
            minutes: dialog.vm.sessionTimeController
            onEdited: (text) => dialog.vm.sessionTimeController = text
            onIncrease: dialog.vm.increaseSessionTime()
            onDecrease: dialog.vm.decreaseSessionTime()
            onFocusLeft: dialog.vm.sessionTimeFocusLost()
        }
        FormRow {
            label: qsTr("Proxy Server Region")
            SelectWidget {
                objectName: "createRegion"
                items: dialog.vm.serverRegionItems
                value: dialog.vm.selectedRegion
                onChosen: (value) => dialog.vm.selectedRegion = value
            }
        }
        FormRow {
            label: qsTr("Proxy Number")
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

    // The floating lists, each under its field at the control column.
    component FloatingList: AreaList {
        x: 140
        z: 10
    }
    FloatingList {
        objectName: "countryList"
        y: form.y + countryRow.y + countryRow.height
        height: 180
        visible: dialog.search.isShowCountrySearch
        model: dialog.search.countryModels
        onPicked: (name) => dialog.countryPicked(name)
    }
    FloatingList {
        objectName: "stateList"
        y: form.y + stateRow.y + stateRow.height
        height: 180
        visible: dialog.search.isShowStateSearch
        model: dialog.search.stateModels
        onPicked: (name) => dialog.statePicked(name)
    }
    FloatingList {
        objectName: "cityList"
        y: form.y + cityRow.y + cityRow.height
        height: 160
        visible: dialog.search.isShowCitySearch
        model: dialog.search.cityModels
        onPicked: (name) => dialog.cityPicked(name)
    }
}
