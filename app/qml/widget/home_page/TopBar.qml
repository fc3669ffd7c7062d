import QtQuick
import QorApp

// The window's own title bar: drag to move, double click to maximise or restore.
Rectangle {
    id: topBar
    height: 40
    color: barBlue

    readonly property color barBlue: "#4164F6"
    readonly property var windowUtil: HomePageController.windowUtil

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
        source: "qrc:/images/qorLogo.svg"
        sourceSize: Qt.size(147, 15)
    }

    Row {
        anchors.right: parent.right
        height: parent.height

        WindowButton {
            objectName: "minimizeButton"
            icon: "qrc:/images/windowMinimize.svg"
            hoverColor: "#C8C8C8"
            baseColor: topBar.barBlue
            onClicked: topBar.windowUtil.windowMinimize()
        }
        WindowButton {
            objectName: "maximizeButton"
            icon: topBar.windowUtil.maximized ? "qrc:/images/windowNormal.svg"
                                              : "qrc:/images/windowMaximize.svg"
            hoverColor: "#C8C8C8"
            baseColor: topBar.barBlue
            onClicked: topBar.windowUtil.windowMaximize()
        }
        WindowButton {
            objectName: "closeButton"
            icon: "qrc:/images/windowClose.svg"
            hoverColor: "red"
            baseColor: topBar.barBlue
            onClicked: topBar.windowUtil.windowClose()
        }
    }
}
