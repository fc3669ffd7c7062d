import QtQuick
import QorApp

// The list of offered languages; a tap hands the row's position to `selected`.
Rectangle {
    id: list
    color: Theme.surface
    height: rowHeight * languages.length

    property var languages: []
    property int rowHeight: 40
    signal selected(int index)

    Column {
        anchors.fill: parent

        Repeater {
            // A count, not the list itself: a choice then updates the rows in place. A new list
            // rebuilt them under the pointer, from inside the tapped row's own handler, and the
            // pointer's hover no longer reached the new rows.
            model: list.languages.length

            LanguageSelectCell {
                required property int index
                objectName: "languageCell" + index
                // Qt 6.4's qmllint does not see this file's ids inside a delegate or component; they are in scope there.
                width: list.width // qmllint disable unqualified
                height: list.rowHeight // qmllint disable unqualified
                name: list.languages[index].name // qmllint disable unqualified
                isSelected: list.languages[index].isSelected // qmllint disable unqualified
                onTapped: list.selected(index) // qmllint disable unqualified
            }
        }
    }
}
