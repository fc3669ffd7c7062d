#pragma once
// What a test of the App with the real core needs before the App starts: provider-sim on free
// loopback ports, the sign-in record an earlier run stored for its demo account, a data directory
// to work in, and the linked core behind the "s5_proxy_plugin" channel.

#include <QStandardPaths>
#include <QTemporaryDir>

#include "data_directory.h"
#include "provider_sim_process.h"
#include "s5_proxy_plugin.h"
#include "stored_sign_in.h"

namespace qor::test {

// Empty on success, else what went wrong.
inline QString setUpLinkedCore(ProviderSimProcess& sim, const QTemporaryDir& dataDir,
                               DemoAccount& account) {
  QStandardPaths::setTestModeEnabled(true);
  const auto demo = demoAccount();
  if (!demo) return QStringLiteral("provider-sim's accounts file is missing");
  account = *demo;
  if (!sim.start()) return QStringLiteral("provider-sim did not start");
  sim.exportEndpoints();
  const QString stored = storeSignInRecord(sim, account);
  if (!stored.isEmpty()) return stored;
  if (!dataDir.isValid()) return QStringLiteral("no data directory");
  if (qor::host::enterDataDirectory(dataDir.path())) return QStringLiteral("cannot enter it");
  qor::host::S5ProxyPlugin::registerWith(qor::host::linkedCore());
  return {};
}

}  // namespace qor::test
