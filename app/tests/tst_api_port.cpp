// The control API's port from start to start: the last run's port while it is free, another free
// port of 9000..9999 when another program holds it (on every address or on loopback alone), and
// the choice remembered in the preferences for the next start.
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "common/api_port.h"
#include "storage/local_storage.h"

using namespace qor::app;

namespace {

// Another program's listener on `port` at `address`, with the default socket options.
std::unique_ptr<QTcpServer> holdPort(const QHostAddress& address, int port) {
  auto server = std::make_unique<QTcpServer>();
  if (!server->listen(address, static_cast<quint16>(port))) return nullptr;
  return server;
}

bool inRange(int port) { return port >= kApiPortFirst && port <= kApiPortLast; }

}  // namespace

class TestApiPort : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;

  QString preferences() const { return _dir.filePath(QStringLiteral("preferences.json")); }

  // One start of the program: a fresh store over the same file, as a new process has.
  int start() {
    LocalStorage storage(preferences());
    return chooseApiPort(storage);
  }

 private slots:
  void init() { QFile::remove(preferences()); }

  void aFreePortIsKeptFromStartToStart() {
    const int first = start();
    QVERIFY(inRange(first));
    QVERIFY(apiPortIsFree(first));
    QCOMPARE(LocalStorage(preferences()).getApiPort(), std::optional<int>(first));
    QCOMPARE(start(), first);
    QCOMPARE(start(), first);
  }

  void aHeldPortIsLeftForAnotherFreeOne_data() {
    QTest::addColumn<QHostAddress>("heldOn");
    QTest::newRow("every address") << QHostAddress(QHostAddress::AnyIPv4);
    QTest::newRow("loopback only") << QHostAddress(QHostAddress::LocalHost);
  }
  void aHeldPortIsLeftForAnotherFreeOne() {
    QFETCH(QHostAddress, heldOn);
    const int last = start();
    {
      const auto holder = holdPort(heldOn, last);
      QVERIFY(holder);
      QVERIFY(!apiPortIsFree(last));
      const int next = start();
      QVERIFY(next != last);
      QVERIFY(inRange(next));
      QVERIFY(apiPortIsFree(next));
      // The new port is the one the next start tries first.
      QCOMPARE(LocalStorage(preferences()).getApiPort(), std::optional<int>(next));
      QCOMPARE(start(), next);
    }
  }

  // A stored text that is no port counts as none.
  void aDamagedRecordCountsAsNone_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("not a number") << "port";
    QTest::newRow("zero") << "0";
    QTest::newRow("too large") << "70000";
  }
  void aDamagedRecordCountsAsNone() {
    QFETCH(QString, stored);
    QVERIFY(PreferencesFile(preferences()).setValue(LocalStorage::kApiPortKey, stored));
    QCOMPARE(LocalStorage(preferences()).getApiPort(), std::nullopt);
    const int port = start();
    QVERIFY(inRange(port));
    QCOMPARE(LocalStorage(preferences()).getApiPort(), std::optional<int>(port));
  }

  // Only free ports are taken; with none free in the range the last one is kept all the same.
  void onlyPortsSaidFreeAreTaken() {
    LocalStorage storage(preferences());
    QVERIFY(storage.saveApiPort(9500));
    const int chosen = chooseApiPort(storage, [](int port) { return port == 9123; });
    QCOMPARE(chosen, 9123);
    QCOMPARE(chooseApiPort(storage, [](int) { return false; }), 9123);
  }
};

QTEST_GUILESS_MAIN(TestApiPort)
#include "tst_api_port.moc"
