import QtQuick
import QorApp

// The close button's question when no tray icon could bring a hidden window back: "Quit" ends
// the program and stops its proxies, "Minimise" keeps it running in the task bar, Escape takes
// the question back and leaves the window as it is.
ConfirmDialog {
    objectName: "quitPrompt"
    message: qsTr("Quit QorManager and stop its proxies, or minimise the window?")
    sureText: qsTr("Quit")
    cancelText: qsTr("Minimise")
    visible: windowUtil.showQuitPrompt
    onClosed: windowUtil.showQuitPrompt = false
    onSure: windowUtil.quitApp()
    onCancel: {
        windowUtil.showQuitPrompt = false
        windowUtil.windowMinimize()
    }

    required property WindowUtil windowUtil

    Shortcut {
        sequence: StandardKey.Cancel
        enabled: windowUtil.showQuitPrompt
        onActivated: windowUtil.showQuitPrompt = false
    }
}
