import QtQuick
import QtQuick.Controls.Basic
import QorApp

// The language dialog: a header with a close icon over the list of languages. Choosing one
// switches the App at once and keeps the dialog open; a click outside closes it.
Popup {
    id: dialog
    objectName: "languageDialog"
    anchors.centerIn: parent
    width: 390
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape

    required property GeneralSettingsViewModel settings
    readonly property int margin: 20

    background: Rectangle {
        radius: Theme.radiusPanel
        color: Theme.surfaceMuted
    }

    // The ids inside make the content be created with the dialog instead of deferred: fine for a
    // dialog this small, made once.
    contentItem: Column { // qmllint disable deferred-property-id
        Rectangle {
            width: dialog.width
            height: 40
            radius: Theme.radiusPanel
            color: Theme.surface

            // Square lower corners under the rounded dialog top.
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: parent.radius
                color: Theme.surface
            }
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 26
                    height: 24
                    source: Utils.imageWithName("personalCenter_logo.png")
                    // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
                    sourceSize: Qt.size(26, 24) // qmllint disable type
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Language")
                    font.pixelSize: Theme.fontNormal
                    color: Theme.textPrimary
                }
            }
            Image {
                objectName: "languageDialogClose"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                source: Utils.imageWithName("close.png")
                // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
                sourceSize: Qt.size(12, 12) // qmllint disable type

                TapHandler {
                    onTapped: dialog.close()
                }
            }
        }

        Item {
            width: dialog.width
            height: languageList.height + 2 * dialog.margin

            HomeLanguageSelectView {
                id: languageList
                objectName: "homeLanguageSelectView"
                x: dialog.margin
                y: dialog.margin
                width: dialog.width - 2 * dialog.margin
                rowHeight: 40
                languages: dialog.settings.languageList
                onSelected: (index) => dialog.settings.selectLanguageAt(index)
            }
        }
    }
}
