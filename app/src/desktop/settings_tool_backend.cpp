#include "desktop/settings_tool_backend.h"

namespace qor::app {

ProxySettingsRead SettingsToolBackend::read() {
  ProxySettingsRead read;
  for (const ProxySettingValue& setting : settingsFor(0)) {
    const ProxySettingsRead one = readOne(setting);
    if (!one.error.isEmpty()) return {{}, one.error};
    read.values.insert(read.values.end(), one.values.begin(), one.values.end());
  }
  return read;
}

QString SettingsToolBackend::usePort(int port) {
  for (const ProxySettingValue& setting : settingsFor(port)) {
    if (QString error = writeOne(setting); !error.isEmpty()) return error;
  }
  announceChange();
  return {};
}

QString SettingsToolBackend::restore(const std::vector<ProxySettingValue>& values) {
  QString firstError;
  for (const ProxySettingValue& setting : restoreOrder(values)) {
    // Every key is tried: one that fails must not keep the others on the local port.
    const QString error = writeOne(setting);
    if (firstError.isEmpty()) firstError = error;
  }
  announceChange();
  return firstError;
}

}  // namespace qor::app
