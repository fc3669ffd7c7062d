import QtQuick
import QtQuick.Controls.Basic

// A one-line field whose text lives in a view model: `value` is the model's text, `edited`
// hands each edit to the model, and the field shows what the model kept (the model may drop
// characters). The border is blue while the field has the focus, light grey otherwise.
TextField {
    id: field
    height: 40
    leftPadding: 10
    rightPadding: 10
    font.pixelSize: 14
    color: "#333333"
    placeholderTextColor: "#A0A8B8"
    selectByMouse: true

    property string value
    property bool focused: false
    signal edited(string text)

    background: Rectangle {
        radius: 6
        border.width: 1
        border.color: field.focused ? "#4164F6" : "#DCDCDC"
        color: "white"
    }

    Component.onCompleted: text = value
    onValueChanged: if (text !== value) text = value
    onTextEdited: {
        const cursor = cursorPosition
        const typed = text.length
        edited(text)
        if (text !== value) {
            text = value
            cursorPosition = Math.max(0, Math.min(value.length, cursor - (typed - value.length)))
        }
    }
}
