import QtQuick
import QorApp

// One entry of the request log: when, how, where to, what came of it (a failure in the danger
// colour with its cause below), the answer's status, the octets each way and how long it took.
Rectangle {
    id: row
    objectName: "requestLogRow" + index

    // From the log's model.
    required property int index
    required property string timeText
    required property string protocolText
    required property string target
    required property string requestLine
    required property string resultKey
    required property bool failed
    required property bool live
    required property string error
    required property string statusText
    required property string upText
    required property string downText
    required property string durationText
    required property string connectText
    // From the panel.
    required property var columnWidths

    height: 40
    color: rowHover.hovered ? Theme.rowHover : Theme.surface

    HoverHandler {
        id: rowHover
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.divider
    }

    // A cell of one or two lines, each cut with an ellipsis; a cut line shows whole in a tooltip.
    component Cell: Item {
        id: cell
        property int column
        property alias text: mainText.text
        property alias textObjectName: mainText.objectName
        property alias textColor: mainText.color
        property alias detail: detailText.text
        property alias detailObjectName: detailText.objectName
        property alias detailColor: detailText.color
        // Qt 6.4's qmllint does not see this file's ids inside a component; they are in scope there.
        width: row.columnWidths[column] // qmllint disable unqualified
        height: row.height // qmllint disable unqualified

        Column {
            x: 12
            width: parent.width - 16
            anchors.verticalCenter: parent.verticalCenter
            Text {
                id: mainText
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.fontNormal
                color: Theme.textPrimary
            }
            Text {
                id: detailText
                visible: text.length > 0
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.fontSmall
                color: Theme.textSecondary
            }
        }
        HoverHandler { id: cellHover }
        ThemedToolTip {
            visible: cellHover.hovered && (mainText.truncated || detailText.truncated)
            text: detailText.text.length > 0 ? mainText.text + "\n" + detailText.text : mainText.text
        }
    }

    Row {
        height: parent.height

        Cell { column: 0; text: row.timeText; textObjectName: "logTime" }
        Cell { column: 1; text: row.protocolText; textObjectName: "logProtocol" }
        Cell {
            column: 2
            text: row.target
            textObjectName: "logTarget"
            detail: row.requestLine
            detailObjectName: "logRequestLine"
        }
        Cell {
            column: 3
            text: qsTr(row.resultKey)
            textObjectName: "logResult"
            textColor: row.failed ? Theme.danger : row.live ? Theme.accent : Theme.positive
            detail: row.error
            detailObjectName: "logError"
            detailColor: Theme.danger
        }
        Cell { column: 4; text: row.statusText; textObjectName: "logStatus" }
        Cell {
            column: 5
            text: "↑ " + row.upText
            textObjectName: "logUp"
            detail: "↓ " + row.downText
            detailObjectName: "logDown"
            detailColor: Theme.textPrimary
        }
        Cell {
            column: 6
            text: row.durationText
            textObjectName: "logDuration"
            detail: row.connectText.length > 0 ? qsTr("reply in %1").arg(row.connectText) : ""
        }
    }
}
