import QtQuick
import QorApp

// A dark tooltip box of a given width holding one centred white text.
Rectangle {
    id: toast
    property alias text: label.text
    height: label.implicitHeight + 20
    radius: 5
    color: Theme.tooltip

    Text {
        id: label
        anchors.fill: parent
        anchors.margins: 10
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontNormal
        color: Theme.textOnAccent
    }
}
