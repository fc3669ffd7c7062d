import QtQuick

// The list of offered languages; a tap hands the row's position to `selected`.
Rectangle {
    id: list
    color: "white"
    height: rowHeight * languages.length

    property var languages: []
    property int rowHeight: 40
    signal selected(int index)

    Column {
        anchors.fill: parent

        Repeater {
            model: list.languages

            LanguageSelectCell {
                required property var modelData
                required property int index
                objectName: "languageCell" + index
                width: list.width
                height: list.rowHeight
                name: modelData.name
                isSelected: modelData.isSelected
                onTapped: list.selected(index)
            }
        }
    }
}
