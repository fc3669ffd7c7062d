#include "desktop/kde_proxy_backend.h"

#include "desktop/run_tool.h"

namespace qor::app {
namespace {

const QString kFile = QStringLiteral("kioslaverc");
const QString kGroup = QStringLiteral("Proxy Settings");

QStringList keyArguments(const ProxySettingValue& setting) {
  return {QStringLiteral("--file"), kFile,      QStringLiteral("--group"), setting.group,
          QStringLiteral("--key"),  setting.key};
}

}  // namespace

KdeProxyBackend::KdeProxyBackend(QString kreadconfig, QString kwriteconfig)
    : _kreadconfig(std::move(kreadconfig)), _kwriteconfig(std::move(kwriteconfig)) {}

bool KdeProxyBackend::isAvailable() {
  return qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QStringLiteral("KDE")) &&
         !findTool(QStringLiteral("kwriteconfig5")).isEmpty() &&
         !findTool(QStringLiteral("kreadconfig5")).isEmpty();
}

// ProxyType 1 is "manual", set last; KDE writes an address as "scheme://host port".
std::vector<ProxySettingValue> KdeProxyBackend::settingsFor(int port) const {
  const QString portText = QString::number(port);
  return {
      {kGroup, QStringLiteral("httpProxy"), QStringLiteral("http://127.0.0.1 ") + portText},
      {kGroup, QStringLiteral("httpsProxy"), QStringLiteral("http://127.0.0.1 ") + portText},
      {kGroup, QStringLiteral("socksProxy"), QStringLiteral("socks://127.0.0.1 ") + portText},
      {kGroup, QStringLiteral("ProxyType"), QStringLiteral("1")},
  };
}

ProxySettingsRead KdeProxyBackend::readOne(const ProxySettingValue& setting) {
  const ToolRun run = runTool(_kreadconfig, keyArguments(setting));
  if (!run.ok) return {{}, run.error};
  return {{{setting.group, setting.key, run.output}}, {}};
}

QString KdeProxyBackend::writeOne(const ProxySettingValue& setting) {
  // A key that was not there before goes again instead of staying behind empty.
  const QStringList arguments = keyArguments(setting)
                                << (setting.value.isEmpty() ? QStringLiteral("--delete")
                                                            : setting.value);
  const ToolRun run = runTool(_kwriteconfig, arguments);
  return run.ok ? QString() : run.error;
}

// KIO programs read the file again when told; without a session bus there is nobody to tell.
void KdeProxyBackend::announceChange() {
  const QString dbusSend = findTool(QStringLiteral("dbus-send"));
  if (dbusSend.isEmpty()) return;
  runTool(dbusSend, {QStringLiteral("--type=signal"), QStringLiteral("/KIO/Scheduler"),
                     QStringLiteral("org.kde.KIO.Scheduler.reparseSlaveConfiguration"),
                     QStringLiteral("string:")});
}

}  // namespace qor::app
