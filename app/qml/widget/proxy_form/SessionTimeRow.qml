import QtQuick
import QtQuick.Controls.Basic
import QorApp

// "Session Time": "−", the minutes, "+", then "minutes" ("minute" for 1). The view model keeps
// the value in range.
FormRow {
    id: row
    required property string minutes
    signal edited(string text)
    signal increase()
    signal decrease()
    signal focusLeft()
    label: qsTr("Session Time")

    Rectangle {
        width: 200
        height: 30
        radius: Theme.radiusControl
        border.width: 1
        border.color: Theme.border

        component StepButton: Rectangle {
            id: step
            property string glyph
            signal tapped()
            width: 30
            height: 30
            color: "transparent"
            Text {
                anchors.centerIn: parent
                text: step.glyph
                font.pixelSize: Theme.fontLarge
                color: Theme.textPrimary
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: step.tapped()
            }
        }

        StepButton {
            objectName: "sessionTimeMinus"
            glyph: "−"
            onTapped: row.decrease()
        }
        Rectangle { x: 30; width: 1; height: 30; color: Theme.border }
        TextField {
            id: input
            objectName: "sessionTimeInput"
            x: 31
            width: 138
            height: 30
            padding: 0
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            background: Item {}
            placeholderText: qsTr("Session Time")
            placeholderTextColor: Theme.placeholder
            font.pixelSize: Theme.fontNormal
            color: Theme.textPrimary
            text: row.minutes
            onTextEdited: {
                row.edited(text)
                if (text !== row.minutes) text = row.minutes  // a refused edit
            }
            onActiveFocusChanged: if (!activeFocus) row.focusLeft()
        }
        Rectangle { x: 169; width: 1; height: 30; color: Theme.border }
        StepButton {
            objectName: "sessionTimePlus"
            x: 170
            glyph: "+"
            onTapped: row.increase()
        }
    }
    // The field shows what the view model kept, also after a refused edit.
    onMinutesChanged: if (input.text !== minutes) input.text = minutes

    Text {
        x: 220
        anchors.verticalCenter: parent.verticalCenter
        text: row.minutes === "1" ? qsTr("minute") : qsTr("minutes")
        font.pixelSize: Theme.fontNormal
        color: Theme.textPrimary
    }
}
