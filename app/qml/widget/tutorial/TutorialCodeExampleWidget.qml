import QtQuick
import QtQuick.Controls.Basic
import QorApp

// The selected sample: selectable, scrolling text at 1.5 line spacing, and "Copy" in the corner.
Rectangle {
    id: box
    required property TutorialViewModel vm
    required property HoverManager hover

    radius: Theme.radiusPanel
    border.width: 1
    border.color: Theme.border

    ScrollView {
        anchors.fill: parent
        anchors.margins: 1
        clip: true

        TextEdit {
            id: sample
            objectName: "codeSampleText"
            padding: 20
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            font.family: "monospace"
            font.pixelSize: Theme.fontNormal
            // A tab (the Go sample's indent) is four characters wide, as editors show it.
            tabStopDistance: 4 * sampleMetrics.averageCharacterWidth
            color: Theme.textPrimary
            FontMetrics {
                id: sampleMetrics
                font: sample.font
            }
            // Set, not bound: the spacing is a format of the text, given after each new text.
            readonly property string sampleText: box.vm.codeText
            onSampleTextChanged: show()
            Component.onCompleted: show()
            function show() {
                text = sampleText
                Utils.applyLineHeight(textDocument, 1.5)
            }
        }
    }

    Rectangle {
        id: copyButton
        objectName: "codeCopy"
        readonly property bool hovered: box.hover.codeExampleHovered
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 20
        width: 60
        height: 28
        radius: 14
        color: hovered ? Theme.slate : Theme.surface
        border.width: hovered ? 0 : 1
        border.color: Theme.border

        Text {
            anchors.centerIn: parent
            text: qsTr("Copy")
            font.pixelSize: Theme.fontNormal
            color: copyButton.hovered ? Theme.textOnAccent : Theme.textPrimary
        }
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onContainsMouseChanged: box.hover.codeExampleHovered = containsMouse
            onClicked: Utils.copyText(box.vm.codeText)
        }
    }
}
