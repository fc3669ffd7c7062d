/*
 * Polls the core's traffic stats while active and spreads each reading over the table's rows, the
 * rate history and the open chart. The timer calls `refresh`, whose answer goes to `applyStats`;
 * the history takes each proxy's figures first, because the rates put in the rows are what it
 * returns. The chart methods read the same history for the proxy picked by `showChart`, and one
 * flag keeps two reads from overlapping.
 */
#include "view_model/proxy_stats_view_model.h"

#include <QDateTime>
#include <QPointer>
#include <QXYSeries>
#include <algorithm>
#include <set>

#include "common/initial_binding.h"
#include "http/request_repository.h"
#include "model/traffic_stats.h"
#include "utils/rate_text.h"

namespace qor::app {
namespace {

constexpr double kKb = 1024.0;

// 1, 2 or 5 times a power of ten, at least `value` and at least 1.
double roundUp(double value) {
  double step = 1;
  // For 37 the first pass finds 2 and 5 too small, the second finds 20 too small and returns 50. 7
  // ends the loop with 10, and 0 never enters it and gives 1.
  while (step < value) {
    if (step * 2 >= value) return step * 2;
    if (step * 5 >= value) return step * 5;
    step *= 10;
  }
  return step;
}

}  // namespace

ProxyStatsViewModel::ProxyStatsViewModel(ProxyListModel& rows, QObject* parent)
    : QObject(parent), _rows(rows) {
  _timer.setInterval(kPeriodMs);
  connect(&_timer, &QTimer::timeout, this, &ProxyStatsViewModel::refresh);
}

void ProxyStatsViewModel::setActive(bool active) {
  if (_active == active) return;
  _active = active;
  if (_active) {
    // The first read goes out at once instead of a period later. Stopping the timer does not
    // cancel a read under way; its answer is still applied.
    refresh();
    _timer.start();
  } else {
    _timer.stop();
  }
  emit activeChanged();
}

void ProxyStatsViewModel::refresh() {
  if (_reading) return;
  _reading = true;
  QPointer<ProxyStatsViewModel> self(this);
  InitialBinding::requestRepository().getProxyStatsRequest(
      [self](int, const QString&) {
        if (self) self->_reading = false;
      },
      [self](const Json& payload) {
        if (!self) return;
        // Cleared before the payload is applied, so a slot run by the signals of `applyStats` can
        // start a new read.
        self->_reading = false;
        self->applyStats(payload, QDateTime::currentMSecsSinceEpoch());
      });
}

void ProxyStatsViewModel::applyStats(const Json& payload, qint64 nowMs) {
  std::set<int> listed;
  for (const TrafficStats& stats : TrafficStats::listFromPayload(payload)) {
    listed.insert(stats.index);
    const TrafficHistory::Sample rate = _history.add(stats.index, nowMs, stats.up, stats.down);
    _rows.setStatus(stats.index, {stats.status, stats.lastFailure, rate.up, rate.down});
  }
  _history.retain(listed);
  if (_chartIndex >= 0) emit chartDataChanged();
  std::set<int> shown;
  for (const ProxyModel& row : _rows.rows()) shown.insert(row.index);
  if (shown != listed) emit listDiffers();
}

void ProxyStatsViewModel::showChart(int proxyIndex, const QString& name) {
  _chartIndex = proxyIndex;
  _chartName = name;
  emit chartChanged();
  emit chartDataChanged();
}

void ProxyStatsViewModel::closeChart() {
  if (_chartIndex < 0) return;
  _chartIndex = -1;
  _chartName.clear();
  emit chartChanged();
}

double ProxyStatsViewModel::chartMaxKb() const {
  double most = 0;
  for (const auto& sample : _history.samples(_chartIndex))
    most = std::max({most, sample.up, sample.down});
  // Without traffic this is 1, so the axis keeps a height; a peak of 307200 is 300 KB/s and gives
  // 500.
  return roundUp(most / kKb);
}

QString ProxyStatsViewModel::chartUpText() const { return rateText(latestChartSample().up); }

QString ProxyStatsViewModel::chartDownText() const { return rateText(latestChartSample().down); }

TrafficHistory::Sample ProxyStatsViewModel::latestChartSample() const {
  const auto& samples = _history.samples(_chartIndex);
  return samples.empty() ? TrafficHistory::Sample{} : samples.back();
}

void ProxyStatsViewModel::fillChart(QObject* upSeries, QObject* downSeries) const {
  auto* up = qobject_cast<QXYSeries*>(upSeries);
  auto* down = qobject_cast<QXYSeries*>(downSeries);
  if (!up || !down) return;
  const auto& samples = _history.samples(_chartIndex);
  QList<QPointF> upPoints;
  QList<QPointF> downPoints;
  for (const auto& sample : samples) {
    // `back()` is reached only inside the loop, so an empty history just empties both series. A
    // sample taken 4000 ms before the latest gets x = -4.
    const double x = static_cast<double>(sample.timeMs - samples.back().timeMs) / 1000.0;
    upPoints.append({x, sample.up / kKb});
    downPoints.append({x, sample.down / kKb});
  }
  up->replace(upPoints);
  down->replace(downPoints);
}

}  // namespace qor::app
