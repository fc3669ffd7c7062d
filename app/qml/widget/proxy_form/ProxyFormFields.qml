import QtQuick
import QorApp

// The fields the create and change dialogs share, from the name to the server region, with the
// area lists floating under their fields. Rows given as children follow the region.
Item {
    id: fields
    required property ProxyFormViewModel vm
    required property SearchViewModel search
    required property string prefix  // names the controls for tests: <prefix>Name, ...
    default property alias extraRows: form.data
    signal countryPicked(string name)
    signal statePicked(string name)
    signal cityPicked(string name)

    implicitHeight: form.implicitHeight
    // What the messages under the shared fields add to the form's height.
    readonly property int messagesHeight: countryRow.messageHeight + stateRow.messageHeight
                                          + cityRow.messageHeight + sessionTimeRow.messageHeight

    // A tap outside the controls closes the open area list.
    MouseArea {
        anchors.fill: parent
        onClicked: fields.search.removeAllSearchView()
    }

    Column {
        id: form
        width: parent.width
        spacing: 6

        FormRow {
            label: qsTr("Proxy Name")
            FramedField {
                objectName: fields.prefix + "Name"
                placeholderText: qsTr("Proxy Name")
                text: fields.vm.nameController
                onTextEdited: fields.vm.nameController = text
            }
        }
        FormRow {
            label: qsTr("Proxy Type")
            SelectWidget {
                objectName: fields.prefix + "ProxyType"
                items: fields.vm.proxyTypeItems
                value: fields.vm.selectedZone
                onChosen: (value) => fields.vm.selectedZone = value
            }
        }
        FormRow {
            id: countryRow
            label: qsTr("Select Country/Region")
            message: fields.search.countryProblem
            AreaField {
                objectName: fields.prefix + "Country"
                text: fields.search.countryController
                listShown: fields.search.isShowCountrySearch
                onEdited: (text) => {
                    fields.search.countryController = text
                    fields.search.searchCountry(fields.search.countryController)
                }
                onOpenList: fields.search.showCountrySearchView()
                onFlipList: fields.search.flipCountrySearchView()
            }
        }
        FormRow {
            id: stateRow
            label: qsTr("Select State")
            message: fields.search.stateProblem
            AreaField {
                objectName: fields.prefix + "State"
                text: fields.search.stateController
                listShown: fields.search.isShowStateSearch
                onEdited: (text) => {
                    fields.search.stateController = text
                    fields.search.searchState(fields.search.stateController)
                }
                onOpenList: fields.search.showStateSearchView()
                onFlipList: fields.search.flipStateSearchView()
            }
        }
        FormRow {
            id: cityRow
            label: qsTr("Select City")
            message: fields.search.cityProblem
            AreaField {
                objectName: fields.prefix + "City"
                text: fields.search.cityController
                listShown: fields.search.isShowCitySearch
                onEdited: (text) => {
                    fields.search.cityController = text
                    fields.search.searchCity(fields.search.cityController)
                }
                onOpenList: fields.search.showCitySearchView()
                onFlipList: fields.search.flipCitySearchView()
            }
        }
        FormRow {
            label: qsTr("Session Type")
            SelectWidget {
                objectName: fields.prefix + "SessionType"
                items: fields.vm.sessionTypeItems
                value: String(fields.vm.selectedIpType)
                onChosen: (value) => fields.vm.selectedIpType = parseInt(value)
            }
        }
        SessionTimeRow {
            id: sessionTimeRow
            objectName: fields.prefix + "SessionTime"
            visible: fields.vm.selectedIpType === 2
            message: fields.vm.sessionTimeProblem
            minutes: fields.vm.sessionTimeController
            onEdited: (text) => fields.vm.sessionTimeController = text
            onIncrease: fields.vm.increaseSessionTime()
            onDecrease: fields.vm.decreaseSessionTime()
            onFocusLeft: fields.vm.sessionTimeFocusLost()
        }
        FormRow {
            label: qsTr("Proxy Server Region")
            SelectWidget {
                objectName: fields.prefix + "Region"
                items: fields.vm.serverRegionItems
                value: fields.vm.selectedRegion
                onChosen: (value) => fields.vm.selectedRegion = value
            }
        }
    }

    component FloatingList: AreaList {
        x: 140
        z: 10
    }
    // Each list hangs below its field, and below the field's message when one shows.
    FloatingList {
        objectName: "countryList"
        y: countryRow.y + countryRow.height
        height: 180
        visible: fields.search.isShowCountrySearch && !empty
        model: fields.search.countryModels
        onPicked: (name) => fields.countryPicked(name)
    }
    FloatingList {
        objectName: "stateList"
        y: stateRow.y + stateRow.height
        height: 180
        visible: fields.search.isShowStateSearch && !empty
        model: fields.search.stateModels
        onPicked: (name) => fields.statePicked(name)
    }
    FloatingList {
        objectName: "cityList"
        y: cityRow.y + cityRow.height
        height: fields.prefix === "change" ? 140 : 160
        visible: fields.search.isShowCitySearch && !empty
        model: fields.search.cityModels
        onPicked: (name) => fields.cityPicked(name)
    }
}
