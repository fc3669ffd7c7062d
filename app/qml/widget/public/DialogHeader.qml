import QtQuick
import QorApp

// A dialog's title bar: the bold title on the left, the close icon on the right, a divider below.
Item {
    id: header
    property string title
    property int horizontalMargin: 20
    property int verticalMargin: 12
    property string closeObjectName: "dialogClose"
    signal closeClicked()

    width: parent ? parent.width : 0
    height: titleText.implicitHeight + 2 * verticalMargin

    Text {
        id: titleText
        x: header.horizontalMargin
        width: parent.width - 2 * header.horizontalMargin - 16
        anchors.verticalCenter: parent.verticalCenter
        text: header.title
        elide: Text.ElideRight
        font.bold: true
        font.pixelSize: Theme.fontTitle
        color: Theme.textPrimary
    }
    HoverIcon {
        objectName: header.closeObjectName
        anchors.right: parent.right
        anchors.rightMargin: header.horizontalMargin - 7
        anchors.verticalCenter: parent.verticalCenter
        image: "close.png"
        iconSize: 16
        onClicked: header.closeClicked()
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.divider
    }
}
