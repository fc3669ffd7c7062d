import QtQuick
import QorApp

// The path of a request, drawn under the top bar: it only explains, it takes no input.
Rectangle {
    height: 90
    color: Theme.surface

    Row {
        anchors.centerIn: parent

        GuidanceBox { width: 80; label: QT_TR_NOOP("Crawler") }
        GuidanceArrow {}
        GuidanceBox { width: 124; label: QT_TR_NOOP("Proxy Manager"); filled: true }
        GuidanceArrow {}
        GuidanceBox { width: 120; label: QT_TR_NOOP("Super Proxy") }
        GuidanceArrow {}
        GuidanceBox { width: 80; label: QT_TR_NOOP("Peer"); icon: "peer.png" }
        GuidanceArrow {}
        GuidanceBox { width: 92; label: QT_TR_NOOP("Destination") }
    }
}
