import QtQuick
import QtCharts
import QorApp

// One proxy's traffic over the last five minutes, each way, in KB/s: updated with every reading
// of the table's stats while it is open. Only its close icon closes it.
ModalDialog {
    id: dialog
    objectName: "trafficChartView"
    required property ProxyStatsViewModel vm
    readonly property int margin: 20

    width: 760
    height: 440
    padding: 0
    visible: vm.chartIndex >= 0
    onClosed: vm.closeChart()
    onOpened: vm.fillChart(upSeries, downSeries)
    radius: Theme.radiusDialog

    Connections {
        target: dialog.vm
        function onChartDataChanged() {
            if (dialog.visible) dialog.vm.fillChart(upSeries, downSeries)
        }
    }

    Column {
        anchors.fill: parent

        DialogHeader {
            id: header
            title: qsTr("Traffic") + " · " + dialog.vm.chartName
            closeObjectName: "chartClose"
            onCloseClicked: dialog.vm.closeChart()
        }

        Row {
            x: dialog.margin
            height: 36
            spacing: 24
            Repeater {
                model: [
                    { name: "chartUp", label: qsTr("Upload"), color: Theme.accent, rate: dialog.vm.chartUpText },
                    { name: "chartDown", label: qsTr("Download"), color: Theme.positive, rate: dialog.vm.chartDownText }
                ]
                Row {
                    required property var modelData
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: 3
                        color: parent.modelData.color
                    }
                    Text {
                        objectName: parent.modelData.name
                        text: parent.modelData.label + "  " + parent.modelData.rate
                        font.pixelSize: Theme.fontNormal
                        color: Theme.textPrimary
                    }
                }
            }
        }

        ChartView {
            id: chart
            objectName: "trafficChart"
            width: parent.width
            height: parent.height - header.height - 36
            antialiasing: true
            legend.visible: false
            backgroundColor: Theme.surface
            margins { left: 8; right: 16; top: 4; bottom: 8 }

            // Debian's Qt 6.4 Charts type file names ValueAxis's base (QValueAxis) but does not
            // describe it, so qmllint knows neither the type nor its properties; both run.
            // qmllint disable import type property
            ValueAxis {
                id: timeAxis
                min: -300
                max: 0
                tickCount: 6
                labelFormat: "%d s"
                labelsColor: Theme.textMuted
                gridLineColor: Theme.divider
                titleText: qsTr("Last 5 minutes")
            }
            ValueAxis {
                id: rateAxis
                min: 0
                max: dialog.vm.chartMaxKb
                tickCount: 5
                labelFormat: "%.3g"
                labelsColor: Theme.textMuted
                gridLineColor: Theme.divider
                titleText: "KB/s"
            }
            // qmllint enable import type property
            LineSeries {
                id: upSeries
                axisX: timeAxis // qmllint disable type
                axisY: rateAxis // qmllint disable type
                color: Theme.accent
                width: 2
            }
            LineSeries {
                id: downSeries
                axisX: timeAxis // qmllint disable type
                axisY: rateAxis // qmllint disable type
                color: Theme.positive
                width: 2
            }
        }
    }
}
