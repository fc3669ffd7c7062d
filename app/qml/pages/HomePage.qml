import QtQuick
import QorApp

// The main screen: top bar, guidance strip and the content area with its covering pages.
Rectangle {
    id: homePage
    color: "white"

    // A tap that no control takes closes the pop-ups.
    MouseArea {
        anchors.fill: parent
        onClicked: HomePageController.closeAllPopupView()
    }

    Column {
        anchors.fill: parent

        TopBar {
            width: parent.width
        }

        Item {
            id: content
            width: parent.width
            height: parent.height - y

            ConfigSettingPage {
                anchors.fill: parent
                visible: HomePageController.showConfigSetting
            }
        }
    }
}
