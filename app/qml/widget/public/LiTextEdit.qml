import QtQuick
import QtQuick.Controls.Basic
import QorApp

// A multi-line editor without a frame of its own: it takes all the height it is given, lines at
// 1.5 spacing, a thin caret. `value` is the owner's text; `edited` hands over every edit whole.
ScrollView {
    id: view
    property string value
    signal edited(string text)
    property alias editor: area
    property alias fontFamily: area.font.family

    clip: true

    TextArea {
        id: area
        padding: 15
        font.pixelSize: Theme.fontNormal
        color: Theme.textPrimary
        selectByMouse: true
        wrapMode: TextEdit.NoWrap
        background: Item {}
        cursorDelegate: Rectangle {
            width: 2
            height: 14
            color: Theme.textPrimary
            // Qt 6.4's qmllint does not see this file's ids inside a delegate or component; they are in scope there.
            visible: area.cursorVisible // qmllint disable unqualified
            SequentialAnimation on opacity {
                running: area.cursorVisible // qmllint disable unqualified
                loops: Animation.Infinite
                NumberAnimation { to: 1; duration: 0 }
                PauseAnimation { duration: 500 }
                NumberAnimation { to: 0; duration: 0 }
                PauseAnimation { duration: 500 }
            }
        }

        Component.onCompleted: view.show(view.value)
        onTextChanged: if (text !== view.value) view.edited(text)
    }

    onValueChanged: if (area.text !== value) show(value)

    function show(text) {
        area.text = text
        Utils.applyLineHeight(area.textDocument, 1.5)
    }
}
