import QtQuick
import QorApp

// The window's own title bar: logo, language switch, account entry and window buttons.
// Drag on a free part to move the window, double click to maximise or restore.
Rectangle {
    id: topBar
    height: 40
    color: barBlue

    readonly property color barBlue: "#4164F6"
    readonly property var windowUtil: HomePageController.windowUtil
    readonly property var hover: HomePageController.hoverManager
    readonly property var login: HomePageController.loginViewModel

    MouseArea {
        anchors.fill: parent
        onPressed: topBar.windowUtil.startWindowDrag()
        onDoubleClicked: topBar.windowUtil.windowMaximize()
    }

    Image {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        width: 147
        height: 15
        source: Utils.imageWithName("qorLogo.png")
        sourceSize: Qt.size(147, 15)
    }

    Row {
        anchors.right: parent.right
        height: parent.height
        spacing: 30

        Row {
            objectName: "languageSwitch"
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: Utils.imageWithName("language.png")
                sourceSize: Qt.size(16, 16)
            }
            Text {
                objectName: "languageLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("English")
                color: "white"
                font.pixelSize: 14
            }
            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: Utils.imageWithName("arrowDownWhite.png")
                sourceSize: Qt.size(14, 14)
            }

            // Takes the press, so the bar under it does not start a window drag.
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: {
                    HomePageController.closeAllPopupView()
                    HomePageController.popMenuViewModel.showLanguageSelectView()
                }
            }
        }

        Text {
            objectName: "loginLink"
            anchors.verticalCenter: parent.verticalCenter
            visible: !topBar.login.isLogin
            text: qsTr("Login")
            color: "white"
            font.pixelSize: 14
            font.bold: true

            MouseArea {
                anchors.fill: parent
                onClicked: topBar.login.showLoginDialog()
            }
        }

        Row {
            objectName: "accountEntry"
            anchors.verticalCenter: parent.verticalCenter
            visible: topBar.login.isLogin
            spacing: 6

            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: Utils.imageWithName("head.png")
                sourceSize: Qt.size(20, 20)
            }
            Text {
                objectName: "accountName"
                anchors.verticalCenter: parent.verticalCenter
                text: topBar.login.username
                color: "white"
                font.pixelSize: 14
            }
            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: Utils.imageWithName("arrowDownWhite.png")
                sourceSize: Qt.size(14, 14)
            }

            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: topBar.login.showPersonalCenter = true
            }
        }

        Row {
            height: parent.height

            WindowButton {
                objectName: "minimizeButton"
                icon: Utils.imageWithName("windowMinimize.png")
                hoverColor: "#C8C8C8"
                baseColor: topBar.barBlue
                hovered: topBar.hover.minimizeHovered
                onHoverChange: (hovered) => topBar.hover.minimizeHovered = hovered
                onClicked: topBar.windowUtil.windowMinimize()
            }
            WindowButton {
                objectName: "maximizeButton"
                icon: Utils.imageWithName(topBar.windowUtil.maximized ? "windowNormal.png"
                                                                      : "windowMaximize.png")
                hoverColor: "#C8C8C8"
                baseColor: topBar.barBlue
                hovered: topBar.hover.maximizeHovered
                onHoverChange: (hovered) => topBar.hover.maximizeHovered = hovered
                onClicked: topBar.windowUtil.windowMaximize()
            }
            WindowButton {
                objectName: "closeButton"
                icon: Utils.imageWithName("windowClose.png")
                hoverColor: "red"
                baseColor: topBar.barBlue
                hovered: topBar.hover.closeHovered
                onHoverChange: (hovered) => topBar.hover.closeHovered = hovered
                onClicked: topBar.windowUtil.windowClose()
            }
        }
    }
}
