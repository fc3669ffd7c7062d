import QtQuick
import QorApp

// The request parameters of the selected API: a grey header, then one white row per parameter.
Column {
    id: table
    required property ParamGuideListModel rows
    readonly property real unit: width / 5

    component Cell: Text {
        leftPadding: 16
        height: 36
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        font.pixelSize: Theme.fontNormal
    }

    Rectangle {
        width: table.width
        height: 36
        radius: Theme.radiusPanel
        color: Theme.surfaceMuted
        border.width: 1
        border.color: Theme.border

        // Square lower corners: only the upper ones are rounded.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: Theme.radiusPanel
            color: Theme.surfaceMuted
            border.width: 1
            border.color: Theme.border
            Rectangle {
                x: 1
                width: parent.width - 2
                height: parent.height - 1
                color: Theme.surfaceMuted
            }
        }

        Row {
            Cell { width: table.unit; text: qsTr("Parameters name"); color: Theme.textMuted }
            Cell { width: table.unit; text: qsTr("Type"); color: Theme.textMuted }
            Cell { width: table.unit; text: qsTr("Required"); color: Theme.textMuted }
            Cell { width: table.unit * 2; text: qsTr("Explanation"); color: Theme.textMuted }
        }
    }

    Repeater {
        model: table.rows
        delegate: Rectangle {
            id: paramRow
            required property string name
            required property string type
            required property string explanation
            required property int index
            objectName: "paramRow" + index
            // Qt 6.4's qmllint does not see this file's ids inside a delegate or component; they are in scope there.
            width: table.width // qmllint disable unqualified
            height: Math.max(36, explanationText.height + 16)
            color: Theme.surface
            border.width: 1
            border.color: Theme.divider

            Row {
                anchors.verticalCenter: parent.verticalCenter
                Cell { width: table.unit; text: paramRow.name; color: Theme.textPrimary } // qmllint disable unqualified
                Cell { width: table.unit; text: paramRow.type; color: Theme.textPrimary } // qmllint disable unqualified
                Cell { width: table.unit; text: qsTr("true"); color: Theme.positive } // qmllint disable unqualified
                TextEdit {
                    id: explanationText
                    objectName: "paramExplanation"
                    width: table.unit * 2 // qmllint disable unqualified
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 16
                    rightPadding: 16
                    readOnly: true
                    selectByMouse: true
                    // Example JSON breaks at the spaces between its tokens, never inside one.
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: Theme.fontNormal
                    color: Theme.textPrimary
                    text: paramRow.explanation
                }
            }
        }
    }
}
