#pragma once
// GNOME's proxy settings through gsettings: org.gnome.system.proxy (mode) and its http, https
// and socks children (host, port). Values travel as gsettings prints them (GVariant text), so
// restoring writes back exactly what was read.

#include "desktop/settings_tool_backend.h"

namespace qor::app {

class GnomeProxyBackend : public SettingsToolBackend {
 public:
  explicit GnomeProxyBackend(QString gsettings);

  // gsettings is on PATH and knows the proxy schema.
  static bool isAvailable();

  QString name() const override { return QStringLiteral("gnome"); }

 protected:
  std::vector<ProxySettingValue> settingsFor(int port) const override;
  ProxySettingsRead readOne(const ProxySettingValue& setting) override;
  QString writeOne(const ProxySettingValue& setting) override;
  std::vector<ProxySettingValue> restoreOrder(std::vector<ProxySettingValue> values) const override;

 private:
  QString _gsettings;
};

}  // namespace qor::app
