import QtQuick
import QtQuick.Controls.Basic
import QorApp

// The account panel under the top bar's account entry: account, e-mail, traffic balance (a tap
// offers to recharge), LAN access, the start at log-in, the word that the password is kept in a
// file (where no keyring answers), "Exit" and "Quit". The owner signs out on exitRequested and
// ends the program on quitRequested.
Item {
    id: panel
    width: 220
    height: body.height

    required property LoginViewModel vm
    required property LanAccessViewModel lanAccess
    required property AutostartViewModel autostart
    signal exitRequested()
    signal quitRequested()

    // A soft shadow: two faint outlines around the panel.
    Rectangle {
        anchors.fill: card
        anchors.margins: -4
        radius: card.radius + 4
        color: Theme.shadowOuter
    }
    Rectangle {
        anchors.fill: card
        anchors.margins: -2
        radius: card.radius + 2
        color: Theme.shadowInner
    }

    Rectangle {
        id: card
        anchors.fill: parent
        radius: Theme.radiusSmall
        color: Theme.surface
    }

    // Clicks on the panel stay on it instead of closing it.
    MouseArea {
        anchors.fill: parent
    }

    Column {
        id: body
        width: parent.width
        topPadding: 10
        leftPadding: 16
        rightPadding: 16

        Row {
            height: 40
            spacing: 8

            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: 30
                height: 30
                source: Utils.imageWithName("personalCenter_account.png")
                // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
                sourceSize: Qt.size(30, 30) // qmllint disable type
            }
            Text {
                objectName: "personalCenterUsername"
                anchors.verticalCenter: parent.verticalCenter
                width: 220 - 32 - 38
                text: Utils.breakWord(panel.vm.username)
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.fontTitle
                font.bold: true
                color: Theme.textPrimary
            }
        }

        Row {
            height: 32
            spacing: 8

            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                source: Utils.imageWithName("personalCenter_email.png")
                // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
                sourceSize: Qt.size(20, 20) // qmllint disable type
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: 220 - 32 - 28
                text: Utils.breakWord(panel.vm.email)
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.fontNormal
                color: Theme.textSecondary
            }
        }

        HoverRow {
            id: balanceRow
            objectName: "balanceRow"
            width: 220 - 32
            height: 28
            normalIcon: "personalCenter_rechargeNormal.png"
            hoverIcon: "personalCenter_rechargeHover.png"
            hovered: panel.vm.rechargeHovered
            onHoverChange: (hovered) => panel.vm.rechargeHovered = hovered
            onTapped: panel.vm.showRechargeDialog(qsTr("Are you sure you want to recharge."))
            content: [
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Traffic Balance:")
                    font.pixelSize: Theme.fontNormal
                    color: balanceRow.textColor
                },
                Text {
                    objectName: "balanceText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.vm.balanceText
                    font.pixelSize: Theme.fontNormal
                    color: balanceRow.textColor
                }
            ]
        }

        Item {
            width: 220 - 32
            height: 11

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 1
                color: Theme.divider
            }
        }

        LanAccessSection {
            width: 220 - 32
            vm: panel.lanAccess
            // The state is the signed-in account's: ask the core each time the panel opens.
            onVisibleChanged: if (visible) vm.refresh()
        }

        Row {
            width: 220 - 32
            height: 32
            spacing: 4

            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - autostartSwitch.width - 4
                text: qsTr("Start QorManager when I log in")
                wrapMode: Text.WordWrap
                font.pixelSize: Theme.fontNormal
                color: Theme.textPrimary
            }
            Switch {
                id: autostartSwitch
                objectName: "autostartSwitch"
                anchors.verticalCenter: parent.verticalCenter
                checked: panel.autostart.enabled
                // The switch shows the entry on disk; writing it moves the switch.
                onToggled: {
                    panel.autostart.setEnabled(checked)
                    checked = Qt.binding(() => panel.autostart.enabled)
                }
            }
            // The desktop's own settings may have turned the entry off meanwhile.
            onVisibleChanged: if (visible) panel.autostart.refresh()
        }

        Rectangle {
            objectName: "passwordFileNotice"
            visible: panel.vm.showPasswordFileNotice
            width: 220 - 32
            height: visible ? noticeText.implicitHeight + 16 : 0
            radius: Theme.radiusSmall
            color: Theme.accentPale

            Text {
                id: noticeText
                x: 8
                y: 8
                width: parent.width - 16 - dismissNotice.width - 4
                text: qsTr("No keyring answers on this desktop: your password is kept in a file that only you can read.")
                wrapMode: Text.WordWrap
                font.pixelSize: Theme.fontSmall
                color: Theme.textSecondary
            }
            Text {
                id: dismissNotice
                objectName: "dismissPasswordFileNotice"
                anchors.right: parent.right
                anchors.rightMargin: 6
                y: 4
                text: "×"
                font.pixelSize: Theme.fontTitle
                color: Theme.textSecondary
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -4
                    cursorShape: Qt.PointingHandCursor
                    onClicked: panel.vm.dismissPasswordFileNotice()
                }
            }
        }

        Item {
            width: 220 - 32
            height: 11

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 1
                color: Theme.divider
            }
        }

        HoverRow {
            id: exitRow
            objectName: "exitRow"
            width: 220 - 32
            height: 50
            normalIcon: "personalCenter_logoutNormal.png"
            hoverIcon: "personalCenter_logoutHover.png"
            hovered: panel.vm.exitHovered
            onHoverChange: (hovered) => panel.vm.exitHovered = hovered
            onTapped: {
                panel.vm.showPersonalCenter = false
                panel.exitRequested()
            }
            content: [
                Text {
                    text: qsTr("Exit")
                    font.pixelSize: Theme.fontTitle
                    color: exitRow.textColor
                }
            ]
        }

        HoverRow {
            id: quitRow
            objectName: "quitRow"
            width: 220 - 32
            height: 50
            normalIcon: "personalCenter_quitNormal.png"
            hoverIcon: "personalCenter_quitHover.png"
            hovered: panel.vm.quitHovered
            onHoverChange: (hovered) => panel.vm.quitHovered = hovered
            onTapped: {
                panel.vm.showPersonalCenter = false
                panel.quitRequested()
            }
            content: [
                Text {
                    text: qsTr("Quit")
                    font.pixelSize: Theme.fontTitle
                    color: quitRow.textColor
                }
            ]
        }
    }
}
