import QtQuick
import QtQuick.Controls.Basic
import QorApp

// A one-line field whose text lives in a view model: `value` is the model's text, `edited`
// hands each edit to the model, and the field shows what the model kept (the model may drop
// characters). The border is blue while the field has the focus, light grey otherwise.
TextField {
    id: field
    height: 40
    leftPadding: 10
    rightPadding: 10
    font.pixelSize: Theme.fontTitle
    color: Theme.textPrimary
    placeholderTextColor: Theme.placeholder
    selectByMouse: true

    property string value
    property bool focused: false
    signal edited(string text)

    background: Rectangle {
        radius: Theme.radiusControl
        border.width: 1
        border.color: field.focused ? Theme.accent : Theme.border
        color: Theme.surface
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
