import QtQuick
import QorApp

// The main screen: top bar, guidance strip and the content area with its covering pages; over
// them the personal centre, the update notice and the dialogs.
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
            windowUtil: HomePageController.windowUtil
            hover: HomePageController.hoverManager
            login: HomePageController.loginViewModel
            onLanguageSwitchTapped: {
                HomePageController.closeAllPopupView()
                HomePageController.popMenuViewModel.showLanguageSelectView()
            }
        }

        GuidancePrompt {
            width: parent.width
        }

        Item {
            id: content
            width: parent.width
            height: parent.height - y

            ConfigSettingPage {
                anchors.fill: parent
                visible: HomePageController.showConfigSetting
                onBackRequested: HomePageController.showConfigSetting = false
            }
        }
    }

    PersonalCenterView {
        objectName: "personalCenterView"
        anchors.top: parent.top
        anchors.topMargin: 50
        anchors.right: parent.right
        anchors.rightMargin: 90
        visible: HomePageController.loginViewModel.showPersonalCenter
        vm: HomePageController.loginViewModel
        lanAccess: HomePageController.lanAccessViewModel
        onExitRequested: vm.logout(HomePageController)
    }

    UpdateView {
        anchors.fill: parent
        vm: HomePageController.updateViewModel
    }

    LoginView {
        vm: HomePageController.loginViewModel
        onLoginRequested: HomePageController.loginFromDialog()
    }

    RechargeDialog {
        vm: HomePageController.loginViewModel
    }

    LanguageSelectDialog {
        id: languageDialog
        settings: HomePageController.generalSettingsViewModel
    }

    Connections {
        target: HomePageController.popMenuViewModel
        function onLanguageSelectViewRequested() { languageDialog.open() }
    }
}
