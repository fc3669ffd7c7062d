#pragma once
// provider-sim (build/bin/provider-sim) run by a test on free loopback ports, through the
// simulator launcher the core's tests use (tests/support/simulator_process.h): the simulator
// prints its endpoints as one JSON line when it is ready, and that line is all a test waits for.

#include <QFile>
#include <QtTest>
#include <memory>
#include <optional>

#include "child_programs.h"
#include "model/json_fields.h"
#include "support/simulator_process.h"

namespace qor::test {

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
    stop();
    std::vector<std::string> words;
    for (const QString& option : options) words.push_back(option.toStdString());
    _sim = std::make_unique<test_support::SimulatorProcess>(words);
    if (!_sim->Ready()) qWarning("%s", _sim->Problem().c_str());
    return _sim->Ready() && accountService().startsWith(QStringLiteral("http://127.0.0.1:"));
  }

  void stop() {
    if (_sim) _sim->Stop();
  }

  QString accountService() const { return endpoint("account_service"); }
  QString webApi() const { return endpoint("web_api"); }
  // "127.0.0.1:port" of the first HTTP upstream.
  QString upstream() const {
    return ready() ? QString::fromStdString(_sim->UpstreamAddress()) : QString();
  }
  qint64 processId() const { return _sim ? _sim->Pid() : 0; }

  // Points the App's remote services (their deployment settings) at this simulator.
  void exportEndpoints() const {
    qputenv("QOR_ACCOUNT_API_URL", accountService().toUtf8());
    qputenv("QOR_WEB_API_URL", webApi().toUtf8());
  }

 private:
  bool ready() const { return _sim && _sim->Ready(); }
  QString endpoint(const char* key) const {
    return ready() ? QString::fromStdString(_sim->Endpoints().value(key, std::string()))
                   : QString();
  }

  std::unique_ptr<test_support::SimulatorProcess> _sim;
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
