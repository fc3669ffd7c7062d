import QtQuick
import QorApp

// The close button's question when no tray icon could bring a hidden window back: "Quit" ends
// the program and stops its proxies, "Minimise" keeps it running in the task bar, Escape takes
// the question back and leaves the window as it is.
ConfirmDialog {
    id: prompt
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
        // Qt 6.4's qmllint has no type information for the StandardKey enumeration.
        sequence: StandardKey.Cancel // qmllint disable unqualified
        enabled: prompt.windowUtil.showQuitPrompt
        onActivated: prompt.windowUtil.showQuitPrompt = false
    }
}
