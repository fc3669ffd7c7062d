#include "desktop/kde_proxy_backend.h"

#include "desktop/run_tool.h"

namespace qor::app {
namespace {

const QString kFile = QStringLiteral("kioslaverc");
const QString kGroup = QStringLiteral("Proxy Settings");

// ProxyType 1 is "manual"; KDE writes an address as "scheme://host port".
std::vector<ProxySettingValue> settingsFor(int port) {
  const QString portText = QString::number(port);
  return {
      {kGroup, QStringLiteral("httpProxy"), QStringLiteral("http://127.0.0.1 ") + portText},
      {kGroup, QStringLiteral("httpsProxy"), QStringLiteral("http://127.0.0.1 ") + portText},
      {kGroup, QStringLiteral("socksProxy"), QStringLiteral("socks://127.0.0.1 ") + portText},
      {kGroup, QStringLiteral("ProxyType"), QStringLiteral("1")},
  };
}

// KIO programs read the file again when told; without a session bus there is nobody to tell.
void announceChange() {
  const QString dbusSend = findTool(QStringLiteral("dbus-send"));
  if (dbusSend.isEmpty()) return;
  runTool(dbusSend, {QStringLiteral("--type=signal"), QStringLiteral("/KIO/Scheduler"),
                     QStringLiteral("org.kde.KIO.Scheduler.reparseSlaveConfiguration"),
                     QStringLiteral("string:")});
}

}  // namespace

KdeProxyBackend::KdeProxyBackend(QString kreadconfig, QString kwriteconfig)
    : _kreadconfig(std::move(kreadconfig)), _kwriteconfig(std::move(kwriteconfig)) {}

bool KdeProxyBackend::isAvailable() {
  return qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QStringLiteral("KDE")) &&
         !findTool(QStringLiteral("kwriteconfig5")).isEmpty() &&
         !findTool(QStringLiteral("kreadconfig5")).isEmpty();
}

ProxySettingsRead KdeProxyBackend::read() {
  ProxySettingsRead read;
  for (ProxySettingValue setting : settingsFor(0)) {
    const ToolRun run = runTool(_kreadconfig, {QStringLiteral("--file"), kFile,
                                               QStringLiteral("--group"), setting.group,
                                               QStringLiteral("--key"), setting.key});
    if (!run.ok) return {{}, run.error};
    setting.value = run.output;
    read.values.push_back(setting);
  }
  return read;
}

QString KdeProxyBackend::usePort(int port) {
  for (const ProxySettingValue& setting : settingsFor(port)) {
    if (QString error = write(setting); !error.isEmpty()) return error;
  }
  announceChange();
  return {};
}

QString KdeProxyBackend::restore(const std::vector<ProxySettingValue>& values) {
  QString firstError;
  for (const ProxySettingValue& setting : values) {
    const QString error = write(setting);
    if (firstError.isEmpty()) firstError = error;
  }
  announceChange();
  return firstError;
}

QString KdeProxyBackend::write(const ProxySettingValue& setting) {
  QStringList arguments{QStringLiteral("--file"), kFile, QStringLiteral("--group"), setting.group,
                        QStringLiteral("--key"), setting.key};
  // A key that was not there before goes again instead of staying behind empty.
  if (setting.value.isEmpty()) {
    arguments << QStringLiteral("--delete");
  } else {
    arguments << setting.value;
  }
  const ToolRun run = runTool(_kwriteconfig, arguments);
  return run.ok ? QString() : run.error;
}

}  // namespace qor::app
