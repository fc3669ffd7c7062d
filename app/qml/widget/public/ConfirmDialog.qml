import QtQuick
import QtQuick.Controls.Basic
import QorApp

// A modal question with "Cancel" and "Sure" (or the owner's labels). Only the buttons close it;
// the owner acts in onSure / onCancel. Its buttons are named after the dialog:
// <objectName>Cancel, <objectName>Sure.
ModalDialog {
    id: dialog
    width: 360
    padding: 20

    property string title: qsTr("Tips")
    property string message
    property string cancelText: qsTr("Cancel")
    property string sureText: qsTr("Sure")
    signal sure()
    signal cancel()

    Column {
        width: parent.width
        spacing: 20

        Text {
            text: dialog.title
            font.pixelSize: Theme.fontLarge
            font.bold: true
            color: Theme.textPrimary
        }
        Text {
            objectName: dialog.objectName + "Message"
            width: parent.width
            text: dialog.message
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontTitle
            color: Theme.textSecondary
        }
        Row {
            anchors.right: parent.right
            spacing: 16

            PillButton {
                objectName: dialog.objectName + "Cancel"
                text: dialog.cancelText
                filled: false
                onClicked: {
                    dialog.close()
                    dialog.cancel()
                }
            }
            PillButton {
                objectName: dialog.objectName + "Sure"
                text: dialog.sureText
                onClicked: {
                    dialog.close()
                    dialog.sure()
                }
            }
        }
    }
}
