import QtQuick
import QtQuick.Controls.Basic
import QorApp

// The update notice over the whole window; nothing under it can be used while it shows.
// A forced update cannot be closed; another closes with its close icon or Escape, as "remind me
// later".
Item {
    id: notice
    objectName: "updateView"
    visible: vm.showUpdate

    required property UpdateViewModel vm

    Rectangle {
        anchors.fill: parent
        color: Theme.scrim
    }
    Shortcut {
        // Qt 6.4's qmllint has no type information for the StandardKey enumeration.
        sequence: StandardKey.Cancel // qmllint disable unqualified
        enabled: notice.visible && !notice.vm.isForced
        onActivated: notice.vm.remindLater()
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    Rectangle {
        anchors.centerIn: parent
        width: 500
        height: 240
        radius: Theme.radiusControl
        color: Theme.surfaceMuted

        Item {
            anchors.fill: parent
            anchors.margins: 20

            Text {
                id: title
                text: qsTr("Update")
                font.pixelSize: Theme.fontTitle
                color: Theme.textPrimary
            }
            Image {
                objectName: "updateClose"
                anchors.right: parent.right
                anchors.verticalCenter: title.verticalCenter
                width: 12
                height: 12
                source: Utils.imageWithName("close.png")
                // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
                sourceSize: Qt.size(12, 12) // qmllint disable type

                TapHandler {
                    onTapped: notice.vm.remindLater()
                }
            }

            Image {
                id: appIcon
                anchors.top: title.bottom
                anchors.topMargin: 16
                width: 68
                height: 68
                source: Utils.imageWithName("tray_icon.png")
                sourceSize: Qt.size(68, 68) // qmllint disable type
            }
            Column {
                anchors.top: appIcon.top
                anchors.left: appIcon.right
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.bottom: buttons.top
                anchors.bottomMargin: 12
                spacing: 6

                Text {
                    id: heading
                    text: qsTr("Time to update")
                    font.pixelSize: Theme.fontLarge
                    font.weight: Font.Medium
                    color: Theme.textPrimary
                }
                Flickable {
                    width: parent.width
                    height: parent.height - heading.height - parent.spacing
                    clip: true
                    contentHeight: notes.height
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}

                    Text {
                        id: notes
                        objectName: "releaseNotes"
                        width: parent.width
                        text: notice.vm.desc
                        textFormat: Text.RichText
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.fontNormal
                        lineHeight: 1.5
                        color: Theme.textMuted
                    }
                }
            }

            Row {
                id: buttons
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                spacing: 16

                Rectangle {
                    objectName: "remindLaterButton"
                    width: 146
                    height: 34
                    radius: Theme.radiusSmall
                    color: Theme.accentPale

                    Text {
                        anchors.centerIn: parent
                        text: qsTr("Remind me later")
                        font.pixelSize: Theme.fontTitle
                        color: Theme.accent
                    }
                    TapHandler {
                        onTapped: notice.vm.remindLater()
                    }
                }
                Rectangle {
                    objectName: "updateButton"
                    width: 162
                    height: 34
                    radius: Theme.radiusSmall
                    color: Theme.accent

                    Text {
                        anchors.centerIn: parent
                        text: qsTr("Update and restart")
                        font.pixelSize: Theme.fontTitle
                        color: Theme.textOnAccent
                    }
                    TapHandler {
                        onTapped: notice.vm.updateAndRestart()
                    }
                }
            }
        }
    }
}
