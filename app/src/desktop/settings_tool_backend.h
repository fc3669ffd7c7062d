#pragma once
// A desktop whose proxy settings are keys that a command-line tool reads and writes one at a
// time (gsettings, kreadconfig5/kwriteconfig5): reading, pointing at a port and restoring are
// the same loops over the keys; each desktop says which keys, in which order, and how one key
// is read and written.

#include "desktop/system_proxy_backend.h"

namespace qor::app {

class SettingsToolBackend : public SystemProxyBackend {
 public:
  ProxySettingsRead read() final;
  QString usePort(int port) final;
  QString restore(const std::vector<ProxySettingValue>& values) final;

 protected:
  // Every key that points the desktop at 127.0.0.1:port, in the order of writing.
  virtual std::vector<ProxySettingValue> settingsFor(int port) const = 0;
  // One key's value; empty `error` on success.
  virtual ProxySettingsRead readOne(const ProxySettingValue& setting) = 0;
  // Empty on success, else the error.
  virtual QString writeOne(const ProxySettingValue& setting) = 0;
  // The order in which saved settings go back; as saved unless the desktop says otherwise.
  virtual std::vector<ProxySettingValue> restoreOrder(std::vector<ProxySettingValue> values) const {
    return values;
  }
  // After every change, for desktops whose programs must be told.
  virtual void announceChange() {}
};

}  // namespace qor::app
