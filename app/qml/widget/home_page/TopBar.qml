import QtQuick
import QorApp

// The window's own title bar: logo, language switch, account entry and window buttons.
// Drag on a free part to move the window, double click to maximise or restore.
Rectangle {
    id: topBar
    height: 40
    color: Theme.accent

    required property WindowUtil windowUtil
    required property HoverManager hover
    required property LoginViewModel login
    signal languageSwitchTapped()

    // The window buttons' hover backgrounds have no theme role yet.
    readonly property color buttonHover: Theme.windowButtonHover
    readonly property color closeHover: Theme.windowCloseHover

    // The window manager's move starts only once the pressed pointer has gone the drag distance:
    // the manager keeps the pointer from then on, so a press that does not move must leave a
    // double click to the bar.
    MouseArea {
        anchors.fill: parent
        property point pressedAt
        property bool moving: false

        onPressed: (mouse) => {
            pressedAt = Qt.point(mouse.x, mouse.y)
            moving = false
        }
        onPositionChanged: (mouse) => {
            const travelled = Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y)
            if (moving || travelled < Application.styleHints.startDragDistance) return
            moving = true
            topBar.windowUtil.startWindowDrag()
        }
        onDoubleClicked: topBar.windowUtil.windowMaximize()
    }

    Image {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        width: 147
        height: 15
        source: Utils.imageWithName("qorLogo.png")
        // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
        sourceSize: Qt.size(147, 15) // qmllint disable type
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
                // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
                sourceSize: Qt.size(16, 16) // qmllint disable type
            }
            Text {
                objectName: "languageLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("English")
                color: Theme.textOnAccent
                font.pixelSize: Theme.fontTitle
            }
            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: Utils.imageWithName("arrowDownWhite.png")
                sourceSize: Qt.size(14, 14) // qmllint disable type
            }

            // Takes the press: the bar under it neither moves the window nor sees a double click.
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: topBar.languageSwitchTapped()
            }
        }

        Text {
            objectName: "loginLink"
            anchors.verticalCenter: parent.verticalCenter
            visible: !topBar.login.isLogin
            text: qsTr("Login")
            color: Theme.textOnAccent
            font.pixelSize: Theme.fontTitle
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
                // Qt 6.4's qmllint types Qt.size() as QSizeF; sourceSize takes it as a QSize.
                sourceSize: Qt.size(20, 20) // qmllint disable type
            }
            Text {
                objectName: "accountName"
                anchors.verticalCenter: parent.verticalCenter
                text: topBar.login.username
                color: Theme.textOnAccent
                font.pixelSize: Theme.fontTitle
            }
            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: Utils.imageWithName("arrowDownWhite.png")
                sourceSize: Qt.size(14, 14) // qmllint disable type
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
                hoverColor: topBar.buttonHover
                baseColor: Theme.accent
                hovered: topBar.hover.minimizeHovered
                onHoverChange: (hovered) => topBar.hover.minimizeHovered = hovered
                onClicked: topBar.windowUtil.windowMinimize()
            }
            WindowButton {
                objectName: "maximizeButton"
                icon: Utils.imageWithName(topBar.windowUtil.maximized ? "windowNormal.png"
                                                                      : "windowMaximize.png")
                hoverColor: topBar.buttonHover
                baseColor: Theme.accent
                hovered: topBar.hover.maximizeHovered
                onHoverChange: (hovered) => topBar.hover.maximizeHovered = hovered
                onClicked: topBar.windowUtil.windowMaximize()
            }
            WindowButton {
                objectName: "closeButton"
                icon: Utils.imageWithName("windowClose.png")
                hoverColor: topBar.closeHover
                baseColor: Theme.accent
                hovered: topBar.hover.closeHovered
                onHoverChange: (hovered) => topBar.hover.closeHovered = hovered
                onClicked: topBar.windowUtil.windowClose()
            }
        }
    }
}
