import QtQuick
import QorApp

// A row of pill tabs: the selected one filled slate with white text, the others white with a
// light grey border and grey text.
Row {
    id: tabs
    spacing: 20
    topPadding: 20
    bottomPadding: 20

    property var labels: []
    property int currentIndex: 0
    property string objectNamePrefix: "tab"
    signal selected(int index)

    Repeater {
        model: tabs.labels
        delegate: Rectangle {
            id: tab
            required property string modelData
            required property int index
            // Qt 6.4's qmllint does not see this file's ids inside a delegate or component; they are in scope there.
            readonly property bool current: index === tabs.currentIndex // qmllint disable unqualified
            objectName: tabs.objectNamePrefix + index // qmllint disable unqualified
            height: 24
            width: label.implicitWidth + 24
            radius: 12
            color: current ? Theme.slate : Theme.surface
            border.width: current ? 0 : 1
            border.color: Theme.border

            Text {
                id: label
                anchors.centerIn: parent
                text: tab.modelData
                font.pixelSize: Theme.fontNormal
                color: tab.current ? Theme.textOnAccent : Theme.textMuted
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                // Qt 6.4's qmllint does not see this file's ids inside a delegate or component; they are in scope there.
                onClicked: tabs.selected(tab.index) // qmllint disable unqualified
            }
        }
    }
}
