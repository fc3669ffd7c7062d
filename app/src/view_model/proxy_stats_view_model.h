#pragma once
// The proxy table's live status and the traffic chart. While the table shows (`active`), the
// core's stats are read every two seconds and each proxy's status mark and rates are updated in
// its row; the last five minutes of rates are kept for the chart of one chosen proxy. When the
// proxies a reading lists are not the table's (a script added or deleted one), it says so, so the
// list is read again.

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "model/json_fields.h"
#include "view_model/proxy_list_model.h"
#include "view_model/traffic_history.h"

namespace qor::app {

class ProxyStatsViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the proxy list view model")
  // Set while the table is on screen in a shown window; nothing is read otherwise.
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  // The proxy whose chart is open; -1 when none is.
  Q_PROPERTY(int chartIndex READ chartIndex NOTIFY chartChanged)
  Q_PROPERTY(QString chartName READ chartName NOTIFY chartChanged)
  // The chart's upper bound in KB/s: a round number above every rate shown.
  Q_PROPERTY(double chartMaxKb READ chartMaxKb NOTIFY chartDataChanged)
  // The latest rates of the charted proxy, as texts.
  Q_PROPERTY(QString chartUpText READ chartUpText NOTIFY chartDataChanged)
  Q_PROPERTY(QString chartDownText READ chartDownText NOTIFY chartDataChanged)

 public:
  static constexpr int kPeriodMs = 2000;

  explicit ProxyStatsViewModel(ProxyListModel& rows, QObject* parent = nullptr);

  bool active() const { return _active; }
  void setActive(bool active);
  int chartIndex() const { return _chartIndex; }
  const QString& chartName() const { return _chartName; }
  double chartMaxKb() const;
  QString chartUpText() const;
  QString chartDownText() const;

  // Reads the stats once now (unless a read is under way).
  Q_INVOKABLE void refresh();
  // Takes a /getProxyStats payload read at `nowMs`.
  void applyStats(const Json& payload, qint64 nowMs);

  Q_INVOKABLE void showChart(int proxyIndex, const QString& name);
  Q_INVOKABLE void closeChart();
  // Puts the charted proxy's rates into two line series (QXYSeries): x in seconds before the
  // latest sample (-300 … 0), y in KB/s.
  Q_INVOKABLE void fillChart(QObject* upSeries, QObject* downSeries) const;

 signals:
  void activeChanged();
  void chartChanged();
  void chartDataChanged();
  // A reading listed other proxies than the table holds.
  void listDiffers();

 private:
  // The charted proxy's latest rates; zeros before the first reading.
  TrafficHistory::Sample latestChartSample() const;

  ProxyListModel& _rows;
  QTimer _timer;
  bool _active = false;
  bool _reading = false;
  TrafficHistory _history;
  int _chartIndex = -1;
  QString _chartName;
};

}  // namespace qor::app
