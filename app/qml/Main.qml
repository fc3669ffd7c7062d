import QtQuick

Window {
    id: mainWindow
    width: 1200
    height: 640
    visible: false
    title: "QorManager"
    color: "white"
}
