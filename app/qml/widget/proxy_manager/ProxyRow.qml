import QtQuick
import QorApp

// One proxy in the table: tick, copy, delete and edit; name, ports, region, product, session;
// "Extract" and, on sticky proxies, "Switch IP"; the live status (a mark, with the last failure
// as its tooltip, and the rates each way, which open the traffic chart), "Check" and the request
// log.
Rectangle {
    id: row
    objectName: "proxyRow" + index

    // From the rows' model.
    required property int index
    required property int proxyIndex
    required property string name
    required property string portText
    required property string regionText
    required property string flagSource
    required property string productKey
    required property string sessionKey
    required property bool sticky
    required property bool isSelected
    required property string status
    required property string lastFailure
    required property string upRateText
    required property string downRateText
    // From the table.
    required property var columnWidths
    required property ProxyListViewModel vm
    required property HoverManager hover
    required property SystemProxyViewModel systemProxy
    required property int hoveredRowIndex
    signal iconEntered(int row)
    signal editRequested(int row)

    readonly property bool pointerOver: rowHover.hovered
    readonly property bool ownsTooltip: hoveredRowIndex === index
        && (hover.copyHovered || hover.deleteHovered || hover.editHovered)

    height: 36
    z: ownsTooltip ? 2 : 1
    color: pointerOver ? Theme.rowHover : isSelected ? Theme.rowSelected : Theme.surface

    HoverHandler {
        id: rowHover
    }

    // A row deleted under the pointer gets no exit event: it gives its tooltip up as it goes.
    Component.onDestruction: {
        if (!ownsTooltip) return
        hover.copyHovered = false
        hover.deleteHovered = false
        hover.editHovered = false
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.divider
    }

    component Cell: Item {
        property int column
        // Qt 6.4's qmllint does not see this file's ids inside a delegate or component; they are in scope there.
        width: row.columnWidths[column] // qmllint disable unqualified
        height: row.height // qmllint disable unqualified
    }
    // A cell's text on one line, cut with an ellipsis; a cut text shows whole in a tooltip.
    component CellText: Text {
        id: cellText
        x: 16
        width: parent.width - 20
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: Theme.fontNormal
        color: Theme.textPrimary
        CutTextToolTip { textItem: cellText }
    }
    component CutTextToolTip: Item {
        id: cut
        required property Text textItem
        anchors.fill: parent
        HoverHandler { id: textHover }
        ThemedToolTip {
            objectName: cut.textItem.objectName + "Tooltip"
            visible: textHover.hovered && cut.textItem.truncated
            text: cut.textItem.text
        }
    }

    Row {
        height: parent.height

        Cell {
            column: 0
            Row {
                x: 16
                height: parent.height
                CheckBoxIcon {
                    objectName: "rowCheckBox"
                    width: 36
                    height: 36
                    checked: row.isSelected
                    onClicked: row.vm.toggleSelectedAt(row.index)
                }
                HoverIcon {
                    id: copyIcon
                    objectName: "rowCopy"
                    anchors.verticalCenter: parent.verticalCenter
                    image: "copy.png"
                    onEntered: { row.iconEntered(row.index); row.hover.copyHovered = true }
                    onExited: row.hover.copyHovered = false
                    onClicked: row.vm.copyCreateProxyAt(row.index)
                }
                HoverIcon {
                    id: deleteIcon
                    objectName: "rowDelete"
                    anchors.verticalCenter: parent.verticalCenter
                    image: "delete.png"
                    onEntered: { row.iconEntered(row.index); row.hover.deleteHovered = true }
                    onExited: row.hover.deleteHovered = false
                    onClicked: row.vm.deleteProxy([row.proxyIndex])
                }
                HoverIcon {
                    id: editIcon
                    objectName: "rowEdit"
                    anchors.verticalCenter: parent.verticalCenter
                    image: "editPen.png"
                    onEntered: { row.iconEntered(row.index); row.hover.editHovered = true }
                    onExited: row.hover.editHovered = false
                    onClicked: row.editRequested(row.index)
                }
            }
        }
        Cell {
            column: 1
            CellText {
                objectName: "rowName"
                width: parent.width - 20 - systemProxyToggle.width - 4
                text: row.name
            }
            // "Use as system proxy" and "Stop using" in one: a ring at the end of the name cell,
            // filled on the proxy that the desktop uses (the row's mark).
            Rectangle {
                id: systemProxyToggle
                objectName: "rowSystemProxyToggle"
                readonly property bool inUse: row.systemProxy.activeProxyIndex === row.proxyIndex
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                radius: 6
                border.width: 2
                border.color: inUse || toggleHover.hovered ? Theme.accent : Theme.iconIdle
                color: inUse ? Theme.accent : toggleHover.hovered ? Theme.accentPale : Theme.surface
                HoverHandler {
                    id: toggleHover
                    cursorShape: Qt.PointingHandCursor
                }
                TapHandler {
                    onTapped: systemProxyToggle.inUse ? row.systemProxy.stopUsing()
                                                      : row.systemProxy.useAt(row.index)
                }
                ThemedToolTip {
                    objectName: "rowSystemProxyTooltip"
                    visible: toggleHover.hovered
                    text: systemProxyToggle.inUse
                        ? qsTr("This desktop uses this proxy") + ". " + qsTr("Stop using") + ": "
                          + qsTr("the desktop's proxy settings go back to what they were")
                        : qsTr("Use as system proxy") + ": "
                          + qsTr("Send this desktop's own traffic through this proxy's first port")
                }
            }
        }
        Cell {
            column: 2
            CellText { objectName: "rowPorts"; text: row.portText }
        }
        Cell {
            column: 3
            Row {
                x: 16
                width: parent.width - 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                RoundFlag {
                    objectName: "rowFlag"
                    anchors.verticalCenter: parent.verticalCenter
                    source: row.flagSource
                    background: row.color
                }
                // Two lines at most, broken at the hyphens and spaces between the parts (inside a
                // word only when one part alone is wider than the cell), else cut.
                Text {
                    id: regionLabel
                    objectName: "rowRegion"
                    width: parent.width - 22
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.regionText === "Random" ? qsTr("Random") : row.regionText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: Theme.fontNormal
                    color: Theme.textPrimary
                    CutTextToolTip { textItem: regionLabel }
                }
            }
        }
        Cell {
            column: 4
            CellText { objectName: "rowProduct"; text: row.productKey ? qsTr(row.productKey) : "" }
        }
        Cell {
            column: 5
            CellText { objectName: "rowSession"; text: qsTr(row.sessionKey) }
        }
        Cell {
            column: 6
            Row {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                BorderContainer {
                    objectName: "rowExtract"
                    width: 60
                    height: 22
                    radius: 12
                    Text {
                        anchors.centerIn: parent
                        text: qsTr("Extract")
                        font.pixelSize: Theme.fontNormal
                        color: Theme.textPrimary
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: row.vm.extract(row.proxyIndex)
                    }
                }
                PillButton {
                    objectName: "rowSwitchIp"
                    visible: row.sticky
                    width: 70
                    height: 22
                    fill: Theme.slate
                    text: qsTr("Switch IP")
                    onClicked: row.vm.changeSession(row.proxyIndex)
                }
            }
        }
        Cell {
            column: 7
            Row {
                x: 16
                width: parent.width - 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Rectangle {
                    id: statusMark
                    objectName: "rowStatusMark"
                    readonly property string status: row.status
                    readonly property string tooltipText: row.status === "failing" ? row.lastFailure
                        : row.status === "working" ? qsTr("Working") : qsTr("No traffic yet")
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    radius: 5
                    color: row.status === "working" ? Theme.positive
                         : row.status === "failing" ? Theme.danger : Theme.iconIdle
                    HoverHandler { id: markHover }
                    ThemedToolTip {
                        objectName: "rowStatusTooltip"
                        visible: markHover.hovered
                        text: statusMark.tooltipText
                    }
                }
                Column {
                    objectName: "rowRates"
                    width: parent.width - 10 - checkButton.width - logIcon.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "rowUpRate"
                        width: parent.width
                        elide: Text.ElideRight
                        text: "↑ " + row.upRateText
                        font.pixelSize: Theme.fontSmall
                        color: Theme.textSecondary
                    }
                    Text {
                        objectName: "rowDownRate"
                        width: parent.width
                        elide: Text.ElideRight
                        text: "↓ " + row.downRateText
                        font.pixelSize: Theme.fontSmall
                        color: Theme.textSecondary
                    }
                    HoverHandler {
                        id: ratesHover
                        cursorShape: Qt.PointingHandCursor
                    }
                    TapHandler { onTapped: row.vm.stats.showChart(row.proxyIndex, row.name) }
                    ThemedToolTip {
                        visible: ratesHover.hovered
                        text: qsTr("Traffic chart")
                    }
                }
                BorderContainer {
                    id: checkButton
                    objectName: "rowCheck"
                    anchors.verticalCenter: parent.verticalCenter
                    width: checkText.implicitWidth + 20
                    height: 22
                    radius: 12
                    Text {
                        id: checkText
                        anchors.centerIn: parent
                        text: qsTr("Check")
                        font.pixelSize: Theme.fontNormal
                        color: Theme.textPrimary
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: row.vm.check.check(row.proxyIndex, row.name)
                    }
                }
                HoverIcon {
                    id: logIcon
                    objectName: "rowLog"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    iconSize: 16
                    image: "requestLog.png"
                    ThemedToolTip {
                        objectName: "rowLogTooltip"
                        visible: logIcon.hovered
                        text: qsTr("Request log")
                    }
                    onClicked: row.vm.requestLog.open(row.proxyIndex, row.name)
                }
            }
        }
    }

    // The icon tooltips, centred on their icon, above the row (below it when the row is at the
    // top of the view).
    HoverToast {
        objectName: "rowTooltip"
        readonly property bool above: row.y - row.ListView.view.contentY >= height + 4
        readonly property Item icon: row.hover.copyHovered ? copyIcon
                                   : row.hover.deleteHovered ? deleteIcon : editIcon
        visible: row.ownsTooltip
        y: above ? -height - 4 : row.height + 4
        x: Math.max(0, icon.mapToItem(row, icon.width / 2, 0).x - width / 2)
        width: row.hover.copyHovered ? 60 : row.hover.deleteHovered ? 80 : 150
        text: row.hover.copyHovered ? qsTr("Copy")
            : row.hover.deleteHovered ? qsTr("Delete") : qsTr("Edit Configuration")
    }
}
