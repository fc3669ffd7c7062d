import QtQuick
import QorApp

// The table's square check box: the ticked or unticked image; a tap asks to flip it.
HoverIcon {
    property bool checked
    image: checked ? "checkboxSelected.png" : "checkboxUnselected.png"
    iconSize: 18
}
