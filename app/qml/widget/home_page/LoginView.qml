import QtQuick
import QtQuick.Controls.Basic
import QorApp

// The sign-in dialog. A click outside does not close it; "Login" closes it before signing in,
// so a refused sign-in leaves it closed and the top bar's "Login" opens it again.
Popup {
    id: dialog
    objectName: "loginView"
    anchors.centerIn: parent
    width: 300
    height: 360
    padding: 0
    modal: true
    closePolicy: Popup.NoAutoClose
    visible: vm.showLoginView
    onClosed: vm.showLoginView = false

    readonly property var vm: HomePageController.loginViewModel

    background: Item {}

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: "white"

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
                    sourceSize: Qt.size(16, 16)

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
                    font.pixelSize: 14
                    color: "#333333"
                }
                Text {
                    text: qsTr("Sign in to your account")
                    font.bold: true
                    font.pixelSize: 18
                    color: "#333333"
                }
            }

            FilteredTextField {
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
                    objectName: "passwordField"
                    width: parent.width - eye.width
                    placeholderText: qsTr("Password")
                    echoMode: dialog.vm.obscurePassword ? TextInput.Password : TextInput.Normal
                    passwordCharacter: "\u2022"
                    value: dialog.vm.password
                    focused: dialog.vm.passwordFocused
                    onEdited: (text) => dialog.vm.password = text
                    onActiveFocusChanged: dialog.vm.passwordFocused = activeFocus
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
                        sourceSize: Qt.size(20, 20)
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
                color: "#4164F6"

                Text {
                    anchors.centerIn: parent
                    text: qsTr("Login")
                    color: "white"
                    font.bold: true
                    font.pixelSize: 14
                }
                TapHandler {
                    onTapped: HomePageController.loginFromDialog()
                }
            }
        }
    }
}
