import QtQuick
import QtQuick.Controls.Basic
import QorApp

// The control API reference: one tab per operation, its ready URL (editable, to copy or open),
// and the table of its request parameters.
Column {
    id: api
    required property TutorialViewModel vm
    leftPadding: 20
    rightPadding: 20
    readonly property real innerWidth: width - leftPadding - rightPadding

    Row {
        spacing: 20
        Repeater {
            model: [qsTr("Add Config"), qsTr("Get All Config"), qsTr("Delete Config"),
                qsTr("Switch IP"), qsTr("Change Config"), qsTr("Extract")]
            delegate: Item {
                id: apiTab
                required property string modelData
                required property int index
                // Qt 6.4's qmllint does not see this file's ids inside a delegate or component; they are in scope there.
                readonly property bool current: index === api.vm.apiTypeIndex // qmllint disable unqualified
                objectName: "apiTab" + index
                width: tabLabel.implicitWidth
                height: 30
                Text {
                    id: tabLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: apiTab.modelData
                    font.pixelSize: Theme.fontTitle
                    font.bold: apiTab.current
                    color: apiTab.current ? Theme.textPrimary : Theme.textMuted
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 2
                    color: Theme.accent
                    visible: apiTab.current
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    // Qt 6.4's qmllint does not see this file's ids inside a delegate or component; they are in scope there.
                    onClicked: api.vm.selectApiType(apiTab.index) // qmllint disable unqualified
                }
            }
        }
    }

    Item { width: 1; height: 10 }

    Row {
        spacing: 20
        TextField {
            id: urlField
            objectName: "apiUrlField"
            width: api.innerWidth - 2 * (100 + 20)
            height: 36
            leftPadding: 12
            rightPadding: 12
            selectByMouse: true
            font.pixelSize: Theme.fontNormal
            color: Theme.textPrimary
            text: api.vm.apiUrlController
            onTextEdited: api.vm.apiUrlController = text
            background: Rectangle {
                radius: Theme.radiusPanel
                border.width: 1
                border.color: Theme.border
            }
        }
        PillButton {
            objectName: "apiCopy"
            width: 100
            height: 36
            text: qsTr("Copy")
            onClicked: Utils.copyText(api.vm.apiUrlController)
        }
        PillButton {
            objectName: "apiOpen"
            width: 100
            height: 36
            text: qsTr("Open Link")
            onClicked: Utils.jumpBrowser(api.vm.apiUrlController)
        }
    }

    Item { width: 1; height: 20 }

    Text {
        text: qsTr("Request parameters")
        font.bold: true
        font.pixelSize: Theme.fontTitle
        color: Theme.textPrimary
    }

    Item { width: 1; height: 10 }

    TutorialManualListWidget {
        width: api.innerWidth
        rows: api.vm.paramGuideModels
    }
}
