import QtQuick
import QtQuick.Controls.Basic
import QorApp

// One area field: its text (hint "Random"), and the arrow that opens or closes its list. Each
// edit searches the list; a tap into the text opens it.
Rectangle {
    id: field
    required property string text
    required property bool listShown
    signal edited(string text)
    signal openList()
    signal flipList()

    implicitWidth: 200
    implicitHeight: 30
    radius: 5
    border.width: 1
    border.color: listShown ? Theme.accent : Theme.border
    color: Theme.surface

    TextField {
        id: input
        objectName: "areaInput"
        x: 10
        width: parent.width - 44
        height: parent.height
        padding: 0
        verticalAlignment: TextInput.AlignVCenter
        background: Item {}
        placeholderText: qsTr("Random")
        placeholderTextColor: Theme.placeholder
        font.pixelSize: Theme.fontNormal
        color: Theme.textPrimary
        selectByMouse: true
        text: field.text
        onTextEdited: {
            field.edited(text)
            if (text !== field.text) text = field.text  // what the model dropped
        }
        onPressed: if (!field.listShown) field.openList()
    }
    // The model drops what the field does not accept; the field shows what was kept.
    onTextChanged: if (input.text !== text) input.text = text

    Image {
        objectName: "areaArrow"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
        sourceSize: Qt.size(28, 28) // qmllint disable type
        source: Utils.imageWithName(field.listShown ? "dropUp.png" : "dropDown.png")
        MouseArea {
            anchors.fill: parent
            anchors.margins: -8
            cursorShape: Qt.PointingHandCursor
            onClicked: field.flipList()
        }
    }
}
