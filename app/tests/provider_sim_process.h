#pragma once
// provider-sim (build/bin/provider-sim) run by a test on free loopback ports: the simulator
// prints its endpoints as one JSON line when it is ready, and that line is all a test waits for.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>
#include <optional>

#include "model/json_fields.h"

namespace qor::test {

inline QString binDir() {
  const QString fromEnvironment = qEnvironmentVariable("QOR_TEST_BIN_DIR");
  return fromEnvironment.isEmpty() ? QStringLiteral(QOR_TEST_BIN_DIR) : fromEnvironment;
}

struct DemoAccount {
  QString username;
  QString password;
};

// The simulator's first account, from the accounts file it was given.
inline std::optional<DemoAccount> demoAccount() {
  QFile file(binDir() + QStringLiteral("/provider-sim-data/accounts.json"));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const qor::app::Json accounts =
      qor::app::Json::parse(file.readAll().toStdString(), nullptr, false);
  if (!accounts.is_object() || !accounts.contains("accounts") || accounts["accounts"].empty()) {
    return std::nullopt;
  }
  const qor::app::Json& first = accounts["accounts"][0];
  return DemoAccount{QString::fromStdString(first.value("username", "")),
                     QString::fromStdString(first.value("password", ""))};
}

class ProviderSimProcess {
 public:
  ProviderSimProcess() = default;
  ProviderSimProcess(const ProviderSimProcess&) = delete;
  ProviderSimProcess& operator=(const ProviderSimProcess&) = delete;
  ~ProviderSimProcess() { stop(); }

  static QString program() { return binDir() + QStringLiteral("/provider-sim"); }
  static bool isBuilt() { return QFile::exists(program()); }

  // Starts the simulator with `options` besides the free ports and waits for its endpoints line.
  // False when it did not start or named no account service.
  bool start(const QStringList& options = {}) {
    _process.start(program(), QStringList{"--account-port", "0", "--web-port", "0",
                                          "--upstream-port", "0"} + options);
    if (!_process.waitForStarted(10000)) return false;
    QDeadlineTimer deadline(10000);
    while (!_process.canReadLine() && _process.state() == QProcess::Running &&
           !deadline.hasExpired()) {
      _process.waitForReadyRead(100);
    }
    if (!_process.canReadLine()) return false;
    _endpoints = QJsonDocument::fromJson(_process.readLine()).object();
    return accountService().startsWith(QStringLiteral("http://127.0.0.1:"));
  }

  void stop() {
    if (_process.state() == QProcess::NotRunning) return;
    _process.terminate();
    if (!_process.waitForFinished(5000)) _process.kill();
    _process.waitForFinished(1000);
  }

  QString accountService() const { return _endpoints.value("account_service").toString(); }
  QString webApi() const { return _endpoints.value("web_api").toString(); }
  // "127.0.0.1:port" of the first HTTP upstream.
  QString upstream() const {
    return _endpoints.value("upstream").toObject().value("http").toArray().first().toString();
  }
  qint64 processId() const { return _process.processId(); }

  // Points the App's remote services (their deployment settings) at this simulator.
  void exportEndpoints() const {
    qputenv("QOR_ACCOUNT_API_URL", accountService().toUtf8());
    qputenv("QOR_WEB_API_URL", webApi().toUtf8());
  }

 private:
  QProcess _process;
  QJsonObject _endpoints;
};

// Starts the simulator, points the App's settings at it, and gives its demo account; nothing
// when either is missing.
inline std::optional<DemoAccount> startForTheApp(ProviderSimProcess& sim,
                                                 const QStringList& options = {}) {
  const auto account = demoAccount();
  if (!account || !sim.start(options)) return std::nullopt;
  sim.exportEndpoints();
  return account;
}

}  // namespace qor::test
