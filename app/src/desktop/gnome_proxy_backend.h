#pragma once
// GNOME's proxy settings through gsettings: org.gnome.system.proxy (mode) and its http, https
// and socks children (host, port). Values travel as gsettings prints them (GVariant text), so
// restoring writes back exactly what was read.

#include "desktop/system_proxy_backend.h"

namespace qor::app {

class GnomeProxyBackend : public SystemProxyBackend {
 public:
  explicit GnomeProxyBackend(QString gsettings);

  // gsettings is on PATH and knows the proxy schema.
  static bool isAvailable();

  QString name() const override { return QStringLiteral("gnome"); }
  ProxySettingsRead read() override;
  QString usePort(int port) override;
  QString restore(const std::vector<ProxySettingValue>& values) override;

 private:
  QString set(const ProxySettingValue& setting);

  QString _gsettings;
};

}  // namespace qor::app
