#pragma once
// "Use as system proxy": points the desktop's proxy settings at one proxy's first port and puts
// back what was there. What was there is written to the preferences before the first change, so
// a crash loses nothing: the next "Stop using", sign-out or quit restores it. Switching to
// another proxy keeps the settings of before the first one.

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "desktop/system_proxy_backend.h"
#include "storage/local_storage.h"

namespace qor::app {

// The backend for a first change (this desktop's, or null: not supported) and the one that a
// saved state names.
struct SystemProxyBackends {
  std::function<std::unique_ptr<SystemProxyBackend>()> detect = detectSystemProxyBackend;
  std::function<std::unique_ptr<SystemProxyBackend>(const QString& name)> named =
      systemProxyBackendNamed;
};

class SystemProxy : public QObject {
  Q_OBJECT

 public:
  using Backends = SystemProxyBackends;

  explicit SystemProxy(LocalStorage& storage, Backends backends = {});

  // The proxy (its index) that the desktop uses now, from the saved state.
  std::optional<qint64> activeProxyIndex() const;
  // The port that the desktop's settings name now.
  std::optional<int> activePort() const;

  // Empty on success, else the error (the settings are then as they were).
  QString use(qint64 proxyIndex, int port);
  // Puts back the saved settings and forgets them; nothing to do when none are saved.
  QString stopUsing();

 signals:
  void activeProxyChanged();

 private:
  struct State;
  std::optional<State> load() const;
  bool save(const std::optional<State>& state);

  LocalStorage& _storage;
  Backends _backends;
};

}  // namespace qor::app
