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

            ProxyManagerView {
                anchors.fill: parent
                listViewModel: HomePageController.proxyListViewModel
                hover: HomePageController.hoverManager
                systemProxy: HomePageController.systemProxyViewModel
                // Signed out no core runs: these ask for a sign-in instead.
                onAddPortRequested: {
                    if (!HomePageController.loginViewModel.requireSignIn())
                        return
                    HomePageController.createProxyViewModel.initCreateResource(HomePageController)
                    createProxyView.open()
                }
                onEditRequested: (row) => HomePageController.editProxyAt(row)
                onTutorialRequested: HomePageController.showTutorialPage = true
                onConfigSettingRequested: {
                    if (!HomePageController.loginViewModel.requireSignIn())
                        return
                    HomePageController.tutorialViewModel.tutorialGetProxyList()
                    HomePageController.showConfigSetting = true
                }
            }

            TutorialPage {
                anchors.fill: parent
                visible: HomePageController.showTutorialPage
                vm: HomePageController.tutorialViewModel
                hover: HomePageController.hoverManager
                onBack: HomePageController.showTutorialPage = false
            }

            ConfigSettingPage {
                anchors.fill: parent
                visible: HomePageController.showConfigSetting
                vm: HomePageController.tutorialViewModel
                onBackRequested: HomePageController.showConfigSetting = false
                onSaveRequested: vm.manualChange(HomePageController)
            }
        }
    }

    // While the account panel shows, a click anywhere else closes it (and goes no further), as
    // does Escape.
    MouseArea {
        objectName: "personalCenterDismiss"
        anchors.fill: parent
        visible: HomePageController.loginViewModel.showPersonalCenter
        onPressed: HomePageController.closeAllPopupView()
    }
    Shortcut {
        // Qt 6.4's qmllint has no type information for the StandardKey enumeration.
        sequence: StandardKey.Cancel // qmllint disable unqualified
        enabled: HomePageController.loginViewModel.showPersonalCenter
        onActivated: HomePageController.closeAllPopupView()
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
        autostart: HomePageController.autostartViewModel
        onExitRequested: vm.logout(HomePageController)
        onQuitRequested: HomePageController.windowUtil.quitApp()
    }

    UpdateView {
        anchors.fill: parent
        vm: HomePageController.updateViewModel
    }

    CreateProxyView {
        id: createProxyView
        vm: HomePageController.createProxyViewModel
        search: HomePageController.searchViewModel
        onCreateRequested: vm.createProxy(HomePageController)
        onCountryPicked: (name) => HomePageController.chooseCountry(name, 1)
        onStatePicked: (name) => HomePageController.chooseState(name, 1)
        onCityPicked: (name) => HomePageController.chooseCity(name)
    }

    ChangeProxyView {
        vm: HomePageController.changeProxyViewModel
        search: HomePageController.searchViewModel
        onSaveRequested: vm.changeProxy(HomePageController)
        onCountryPicked: (name) => HomePageController.chooseCountry(name, 2)
        onStatePicked: (name) => HomePageController.chooseState(name, 2)
        onCityPicked: (name) => HomePageController.chooseCity(name)
    }

    LoginView {
        vm: HomePageController.loginViewModel
        onLoginRequested: HomePageController.loginFromDialog()
    }

    // Opened from the account panel, which then goes: no panel stays beside a modal.
    RechargeDialog {
        vm: HomePageController.loginViewModel
        onOpened: HomePageController.closeAllPopupView()
    }

    QuitPrompt {
        windowUtil: HomePageController.windowUtil
    }

    LanguageSelectDialog {
        id: languageDialog
        settings: HomePageController.generalSettingsViewModel
    }

    // Proxies a script added while the window was in the background show when the user is back.
    Connections {
        target: homePage.Window.window
        function onActiveChanged() {
            if (homePage.Window.window.active && HomePageController.loginViewModel.isLogin)
                HomePageController.proxyListViewModel.getProxyDetailList()
        }
    }

    // The extract dialog offers the LAN address of the ports while other devices may use them.
    Binding {
        target: HomePageController.proxyListViewModel
        property: "lanHost"
        value: HomePageController.lanAccessViewModel.enabled ? HomePageController.deviceIP : ""
    }

    // The help pages' samples and API examples follow the user's proxies and account.
    Connections {
        target: HomePageController.proxyListViewModel
        function onProxyListChanged() {
            HomePageController.tutorialViewModel.followProxiesOf(HomePageController)
        }
    }
    Connections {
        target: HomePageController.loginViewModel
        function onIsLoginChanged() {
            HomePageController.tutorialViewModel.followProxiesOf(HomePageController)
        }
    }

    Connections {
        target: HomePageController.popMenuViewModel
        function onLanguageSelectViewRequested() { languageDialog.open() }
    }
}
