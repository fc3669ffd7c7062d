#pragma once
// KDE's proxy settings: the [Proxy Settings] group of kioslaverc, read with kreadconfig5 and
// written with kwriteconfig5; running KIO programs are told to read it again.

#include "desktop/settings_tool_backend.h"

namespace qor::app {

class KdeProxyBackend : public SettingsToolBackend {
 public:
  KdeProxyBackend(QString kreadconfig, QString kwriteconfig);

  // The session is KDE's and both tools are on PATH.
  static bool isAvailable();

  QString name() const override { return QStringLiteral("kde"); }

 protected:
  std::vector<ProxySettingValue> settingsFor(int port) const override;
  ProxySettingsRead readOne(const ProxySettingValue& setting) override;
  QString writeOne(const ProxySettingValue& setting) override;
  void announceChange() override;

 private:
  QString _kreadconfig;
  QString _kwriteconfig;
};

}  // namespace qor::app
