import QtQuick
import QtQuick.Controls.Basic
import QorApp

// The sign-in dialog. A click outside does not close it, Escape does; "Login" (or Enter in the
// password field) closes it before signing in, so a refused sign-in leaves it closed and the top
// bar's "Login" opens it again. The owner signs in on loginRequested.
Popup {
    id: dialog
    objectName: "loginView"
    anchors.centerIn: parent
    width: 300
    height: 360
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    visible: vm.showLoginView
    onClosed: vm.showLoginView = false
    // Typing goes to the first empty field at once, as in any sign-in form.
    onOpened: (dialog.vm.account === "" ? accountField : passwordField).forceActiveFocus()

    required property LoginViewModel vm
    signal loginRequested()

    background: Item {}

    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusDialog
        color: Theme.surface

        Column {
            anchors.fill: parent
            anchors.margins: 20
            spacing: 18

            Item {
                width: parent.width
                height: 16

                Image {
                    objectName: "loginClose"
                    anchors.right: parent.right
                    width: 16
                    height: 16
                    source: Utils.imageWithName("close.png")
                    // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
                    sourceSize: Qt.size(16, 16) // qmllint disable type

                    TapHandler {
                        onTapped: dialog.vm.showLoginView = false
                    }
                }
            }

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                height: 44
                fillMode: Image.PreserveAspectFit
                source: Utils.imageWithName("loginLogo.png")
                sourceSize.height: 44
            }

            Column {
                width: parent.width
                spacing: 4

                Text {
                    text: qsTr("D5 IZUDA")
                    font.bold: true
                    font.pixelSize: Theme.fontTitle
                    color: Theme.textPrimary
                }
                Text {
                    text: qsTr("Sign in to your account")
                    font.bold: true
                    font.pixelSize: Theme.fontHeading
                    color: Theme.textPrimary
                }
            }

            FilteredTextField {
                id: accountField
                objectName: "accountField"
                width: parent.width
                placeholderText: qsTr("Email/Account")
                value: dialog.vm.account
                focused: dialog.vm.accountFocused
                onEdited: (text) => dialog.vm.account = text
                onActiveFocusChanged: dialog.vm.accountFocused = activeFocus
            }

            Row {
                width: parent.width
                spacing: 0

                FilteredTextField {
                    id: passwordField
                    objectName: "passwordField"
                    width: parent.width - eye.width
                    placeholderText: qsTr("Password")
                    echoMode: dialog.vm.obscurePassword ? TextInput.Password : TextInput.Normal
                    passwordCharacter: "\u2022"
                    value: dialog.vm.password
                    focused: dialog.vm.passwordFocused
                    onEdited: (text) => dialog.vm.password = text
                    onActiveFocusChanged: dialog.vm.passwordFocused = activeFocus
                    onAccepted: dialog.loginRequested()
                }

                Item {
                    id: eye
                    width: 30
                    height: 40

                    Image {
                        objectName: "passwordEye"
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        source: Utils.imageWithName(dialog.vm.obscurePassword ? "invisible.png"
                                                                              : "visible.png")
                        // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
                        sourceSize: Qt.size(20, 20) // qmllint disable type
                    }
                    TapHandler {
                        onTapped: dialog.vm.obscurePassword = !dialog.vm.obscurePassword
                    }
                }
            }

            Rectangle {
                objectName: "loginButton"
                width: parent.width
                height: 40
                radius: height / 2
                color: Theme.accent

                Text {
                    anchors.centerIn: parent
                    text: qsTr("Login")
                    color: Theme.textOnAccent
                    font.bold: true
                    font.pixelSize: Theme.fontTitle
                }
                TapHandler {
                    onTapped: dialog.loginRequested()
                }
            }
        }
    }
}
