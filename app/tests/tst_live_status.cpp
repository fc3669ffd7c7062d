// The live status behind the proxy table: rates from the core's totals, their texts, the five
// minutes the chart keeps, and status updates that change one row's status roles alone.

#include <QSignalSpy>
#include <QtTest>

#include "utils/rate_text.h"
#include "view_model/proxy_list_model.h"
#include "view_model/proxy_stats_view_model.h"
#include "view_model/traffic_history.h"

using namespace qor::app;

Q_DECLARE_METATYPE(QList<int>)

namespace {

ProxyModel withIndex(int index) {
  ProxyModel proxy;
  proxy.index = index;
  return proxy;
}

}  // namespace

class TestLiveStatus : public QObject {
  Q_OBJECT

 private slots:
  void ratesComeFromSuccessiveTotals() {
    TrafficHistory history;
    QCOMPARE(history.add(1, 10'000, 5000, 7000).up, 0.0);  // a first reading has no rate
    const auto sample = history.add(1, 12'000, 5000 + 4096, 7000 + 1000);
    QCOMPARE(sample.up, 2048.0);
    QCOMPARE(sample.down, 500.0);
    // Totals that went down: the ports opened again; no negative rate.
    QCOMPARE(history.add(1, 14'000, 100, 100).up, 0.0);
    QCOMPARE(history.add(1, 16'000, 2100, 100).up, 1000.0);
    QCOMPARE(history.add(2, 16'000, 9, 9).up, 0.0);
    QCOMPARE(history.samples(1).size(), std::size_t(4));

    history.retain({2});
    QVERIFY(history.samples(1).empty());
    QCOMPARE(history.samples(2).size(), std::size_t(1));
  }

  // A reading that lists other proxies than the table (one added or deleted by a script) asks
  // for the list again; the same set in another order does not.
  void aReadingWithOtherProxiesAsksForTheList() {
    ProxyListModel rows;
    rows.replace({withIndex(3), withIndex(8)});
    ProxyStatsViewModel stats(rows);
    QSignalSpy differs(&stats, &ProxyStatsViewModel::listDiffers);
    const auto reading = [](std::initializer_list<int> indexes) {
      Json proxies = Json::array();
      for (int index : indexes) {
        proxies.push_back({{"index", index}, {"status", "idle"}, {"up", 0}, {"down", 0}});
      }
      return Json{{"proxies", proxies}};
    };
    stats.applyStats(reading({8, 3}), 1000);
    QCOMPARE(differs.count(), 0);
    stats.applyStats(reading({3, 8, 9}), 3000);
    QCOMPARE(differs.count(), 1);
    stats.applyStats(reading({3}), 5000);
    QCOMPARE(differs.count(), 2);
    stats.applyStats(reading({}), 7000);
    QCOMPARE(differs.count(), 3);
  }

  void theHistorySpansFiveMinutes() {
    TrafficHistory history;
    for (qint64 t = 0; t <= 400'000; t += 2000) history.add(1, t, t, t);
    const auto& samples = history.samples(1);
    QCOMPARE(samples.size(), TrafficHistory::kSamples);
    QCOMPARE(samples.back().timeMs, 400'000);
    QVERIFY(samples.front().timeMs >= 400'000 - TrafficHistory::kSpanMs);
    // A reading after a long gap drops every sample older than the span.
    history.add(1, 1'000'000, 1'000'000, 1'000'000);
    QCOMPARE(history.samples(1).size(), std::size_t(1));
  }

  void rateTexts_data() {
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << 0.0 << "0 B/s";
    QTest::newRow("octets") << 512.0 << "512 B/s";
    QTest::newRow("just below a KB") << 999.0 << "999 B/s";
    QTest::newRow("a KB and a half") << 1536.0 << "1.5 KB/s";
    QTest::newRow("tens of KB") << 12.3 * 1024 << "12.3 KB/s";
    QTest::newRow("hundreds of KB") << 300.4 * 1024 << "300 KB/s";
    QTest::newRow("MB") << 3.0 * 1024 * 1024 << "3 MB/s";
    QTest::newRow("GB") << 1.25 * 1024 * 1024 * 1024 << "1.25 GB/s";
    QTest::newRow("beyond GB stays GB") << 5000.0 * 1024 * 1024 * 1024 << "5000 GB/s";
    QTest::newRow("negative is nothing") << -3.0 << "0 B/s";
  }
  void rateTexts() {
    QFETCH(double, rate);
    QFETCH(QString, text);
    QCOMPARE(rateText(rate), text);
  }

  // The table's delegates stay: a status update is one row's dataChanged with the status roles,
  // never a reset, and an unchanged status sends nothing.
  void aStatusUpdateChangesOneRowsStatusRoles() {
    ProxyListModel model;
    const ProxyModel b = withIndex(8);
    model.replace({withIndex(3), b});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    const QModelIndex second = model.index(1);
    QCOMPARE(model.data(second, ProxyListModel::StatusRole).toString(), "idle");
    model.setStatus(8,
                    {QStringLiteral("failing"), QStringLiteral("upstream refused: 407"), 2048, 0});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].toModelIndex(), second);
    QCOMPARE(changed[0][2].value<QList<int>>(),
             (QList<int>{ProxyListModel::StatusRole, ProxyListModel::LastFailureRole,
                         ProxyListModel::UpRateTextRole, ProxyListModel::DownRateTextRole}));
    QCOMPARE(model.data(second, ProxyListModel::StatusRole).toString(), "failing");
    QCOMPARE(model.data(second, ProxyListModel::LastFailureRole).toString(),
             "upstream refused: 407");
    QCOMPARE(model.data(second, ProxyListModel::UpRateTextRole).toString(), "2 KB/s");
    QCOMPARE(model.data(model.index(0), ProxyListModel::StatusRole).toString(), "idle");

    model.setStatus(8,
                    {QStringLiteral("failing"), QStringLiteral("upstream refused: 407"), 2048, 0});
    model.setStatus(99, {QStringLiteral("working"), {}, 1, 1});  // not listed
    QCOMPARE(changed.count(), 1);

    // The status stays with its proxy when the rows change around it, and goes with it.
    const ProxyModel c = withIndex(5);
    model.replace({c, b});
    QCOMPARE(model.data(model.index(1), ProxyListModel::StatusRole).toString(), "failing");
    model.replace({c});
    model.replace({c, b});
    QCOMPARE(model.data(model.index(1), ProxyListModel::StatusRole).toString(), "idle");
    // An index that comes back with other ports is another proxy: its status is not carried over.
    model.setStatus(8, {QStringLiteral("working"), {}, 0, 0});
    ProxyModel other = b;
    other.port = 20000;
    model.replace({c, other});
    QCOMPARE(model.data(model.index(1), ProxyListModel::StatusRole).toString(), "idle");
    QCOMPARE(reset.count(), 0);
  }
};

QTEST_GUILESS_MAIN(TestLiveStatus)
#include "tst_live_status.moc"
