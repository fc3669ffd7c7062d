import QtQuick
import QorApp

// A labelled row of a proxy dialog: the label 140 wide, then the control.
Row {
    id: row
    required property string label
    default property alias control: holder.data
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
