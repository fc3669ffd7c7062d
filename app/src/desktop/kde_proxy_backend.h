#pragma once
// KDE's proxy settings: the [Proxy Settings] group of kioslaverc, read with kreadconfig5 and
// written with kwriteconfig5; running KIO programs are told to read it again.

#include "desktop/system_proxy_backend.h"

namespace qor::app {

class KdeProxyBackend : public SystemProxyBackend {
 public:
  KdeProxyBackend(QString kreadconfig, QString kwriteconfig);

  // The session is KDE's and both tools are on PATH.
  static bool isAvailable();

  QString name() const override { return QStringLiteral("kde"); }
  ProxySettingsRead read() override;
  QString usePort(int port) override;
  QString restore(const std::vector<ProxySettingValue>& values) override;

 private:
  QString write(const ProxySettingValue& setting);

  QString _kreadconfig;
  QString _kwriteconfig;
};

}  // namespace qor::app
