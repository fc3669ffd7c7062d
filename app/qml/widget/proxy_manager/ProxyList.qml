import QtQuick
import QtQuick.Controls.Basic
import QorApp

// The proxy table: header and one row per proxy, made on demand as they scroll into view.
Item {
    id: list
    required property ProxyListViewModel vm
    required property HoverManager hover
    required property SystemProxyViewModel systemProxy
    signal editRequested(int row)

    // The row whose copy, delete or edit icon the pointer entered last.
    property int hoveredRowIndex: -1
    readonly property var weights: [7, 5, 7, 9, 8, 6, 9, 10]
    readonly property var columnWidths: {
        const total = weights.reduce((sum, weight) => sum + weight, 0)
        return weights.map(weight => width * weight / total)
    }
    // Taken once: the titles follow the language the table was made in.
    readonly property var titles: [qsTr("Actions"), qsTr("Proxy Name"), qsTr("Proxy Port"),
        qsTr("Region"), qsTr("Proxy Type"), qsTr("Session Type"), qsTr("Get Proxy"), qsTr("Status")]

    // Live status is read only while the table is on screen in a shown window.
    Binding {
        target: list.vm.stats
        property: "active"
        value: list.visible && list.Window.window !== null && list.Window.window.visible
               && list.Window.window.visibility !== Window.Minimized
    }

    ProxyListHeader {
        id: header
        width: parent.width
        columnWidths: list.columnWidths
        allSelected: list.vm.isSelectAll
        titles: list.titles
        onSelectAllClicked: {
            list.vm.isSelectAll = !list.vm.isSelectAll
            if (list.vm.isSelectAll) list.vm.addAllProxies()
            else list.vm.deleteAllProxies()
        }
    }

    ListView {
        id: body
        objectName: "proxyListView"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: list.vm.rows
        currentIndex: -1  // no current row, so none is kept alive off screen
        ScrollBar.vertical: ScrollBar {}

        delegate: ProxyRow {
            width: ListView.view.width
            // Qt 6.4's qmllint does not see this file's ids inside a delegate or component; they are in scope there.
            columnWidths: list.columnWidths // qmllint disable unqualified
            vm: list.vm // qmllint disable unqualified
            hover: list.hover // qmllint disable unqualified
            systemProxy: list.systemProxy // qmllint disable unqualified
            hoveredRowIndex: list.hoveredRowIndex // qmllint disable unqualified
            onIconEntered: (row) => list.hoveredRowIndex = row
            onEditRequested: (row) => list.editRequested(row)
        }
    }

    Text {
        objectName: "proxyListEmpty"
        visible: body.count === 0
        anchors.top: header.bottom
        anchors.topMargin: 48
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, parent.width - 40)
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("No proxy ports yet. Click \"Add new port\" to create one.")
        font.pixelSize: Theme.fontTitle
        color: Theme.textMuted
    }
}
