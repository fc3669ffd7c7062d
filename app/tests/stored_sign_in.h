#pragma once
// The sign-in record an earlier run would have stored: a real sign-in against provider-sim with
// its demo account, saved where the App looks for it at start.

#include <QtTest>

#include "http/network_http_request.h"
#include "http/request_repository.h"
#include "provider_sim_process.h"
#include "recording_feedback.h"
#include "storage/local_storage.h"

namespace qor::test {

// Empty on success, else what went wrong.
inline QString storeSignInRecord(const ProviderSimProcess& sim, const DemoAccount& account) {
  QFile::remove(qor::app::PreferencesFile::defaultPath());
  qor::app::LocalStorage storage;
  RecordingFeedback feedback;
  qor::app::NetworkHttpRequest http(storage, sim.accountService());
  qor::app::RequestRepository repository(http, feedback, storage, sim.webApi());
  std::optional<qor::app::LoginModel> login;
  repository.loginRequest(account.username, account.password, {},
                          [&](const qor::app::LoginModel& received) { login = received; });
  if (!QTest::qWaitFor([&] { return login.has_value() || !feedback.errors.isEmpty(); }, 10000) ||
      !login) {
    return QStringLiteral("sign-in failed: ") + feedback.errors.join(QStringLiteral("; "));
  }
  return storage.saveLoginModel(*login) ? QString() : QStringLiteral("the record was not saved");
}

}  // namespace qor::test
