import QtQuick
import QorApp

// A labelled row of a proxy dialog: the label 140 wide, then the control; under the control, in
// red, what is wrong with its value (a translation key), when something is.
Item {
    id: row
    required property string label
    property string message: ""
    default property alias control: holder.data
    // The height the message adds to the row while it shows.
    readonly property int messageHeight: message === "" ? 0 : messageText.implicitHeight + 2
    width: 340
    height: 30 + messageHeight

    Row {
        height: 30
        Text {
            width: 140
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            elide: Text.ElideRight
            font.pixelSize: Theme.fontNormal
            color: Theme.textPrimary
        }
        Item {
            id: holder
            width: 200
            height: 30
        }
    }
    Text {
        id: messageText
        objectName: "fieldMessage"
        x: 140
        y: 32
        width: 300
        visible: row.message !== ""
        text: qsTr(row.message)
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontSmall
        color: Theme.danger
    }
}
