import QtQuick
import QorApp

// The manual configuration view: "Edit config" (the proxy list as JSON) or "API" (the control
// API reference).
Column {
    id: manual
    required property TutorialViewModel vm
    signal saveRequested()

    PillTabs {
        id: tabs
        objectNamePrefix: "manualTab"
        labels: [qsTr("Edit config"), "API"]
        currentIndex: manual.vm.manualTypeIndex
        onSelected: (index) => manual.vm.manualTypeIndex = index
    }

    TutorialManualEditWidget {
        visible: manual.vm.manualTypeIndex === 0
        width: manual.width
        height: manual.height - tabs.height - 20
        vm: manual.vm
        onSaveRequested: manual.saveRequested()
    }

    TutorialManualAPIWidget {
        visible: manual.vm.manualTypeIndex === 1
        width: manual.width
        vm: manual.vm
    }
}
