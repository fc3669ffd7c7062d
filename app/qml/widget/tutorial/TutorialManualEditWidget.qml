import QtQuick
import QorApp

// The proxy list as JSON in an editor, with "Save" in its lower right corner.
Rectangle {
    id: box
    required property TutorialViewModel vm
    signal saveRequested()

    radius: Theme.radiusPanel
    border.width: 1
    border.color: Theme.border

    LiTextEdit {
        objectName: "configEditor"
        anchors.fill: parent
        anchors.margins: 1
        anchors.bottomMargin: 54
        fontFamily: Theme.fontMonospace
        value: box.vm.configText
        onEdited: (text) => box.vm.configText = text
    }

    PillButton {
        objectName: "configSave"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        width: 100
        height: 24
        text: qsTr("Save")
        onClicked: box.saveRequested()
    }
}
