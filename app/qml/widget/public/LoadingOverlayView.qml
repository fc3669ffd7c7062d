import QtQuick
import QtQuick.Controls.Basic
import QorApp

// The shared loading overlay: a spinner while a request runs, or a toast for two seconds.
// While the spinner shows, the pointer does not reach the screens below; a toast never takes the
// pointer, so the user can go on working while it reads.
Item {
    id: overlay
    objectName: "loadingOverlayView"
    visible: LoadingOverlay.loading || LoadingOverlay.toastVisible
    // A disabled item is no target at all, also over a modal dialog in the popups' layer.
    enabled: LoadingOverlay.loading

    MouseArea {
        objectName: "loadingInputBlock"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    Rectangle {
        anchors.centerIn: parent
        width: Math.max(LoadingOverlay.indicatorSize, body.implicitWidth) + 40
        height: body.implicitHeight + 30
        radius: LoadingOverlay.radius
        color: LoadingOverlay.backgroundColor

        Column {
            id: body
            anchors.centerIn: parent
            spacing: 8

            BusyIndicator {
                objectName: "loadingSpinner"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: LoadingOverlay.loading
                running: visible
                width: LoadingOverlay.indicatorSize
                height: LoadingOverlay.indicatorSize
                palette.dark: LoadingOverlay.indicatorColor
            }

            Text {
                objectName: "toastText"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: LoadingOverlay.toastVisible
                text: LoadingOverlay.toastText
                color: LoadingOverlay.textColor
                font.pixelSize: 14
                width: Math.min(implicitWidth, overlay.width * 0.6)
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
