#include "desktop/gnome_proxy_backend.h"

#include "desktop/run_tool.h"

namespace qor::app {
namespace {

const QString kProxySchema = QStringLiteral("org.gnome.system.proxy");
const QString kMode = QStringLiteral("mode");
const char* const kChildren[] = {"http", "https", "socks"};

// Every key that usePort() writes, the mode last: a desktop that follows the settings should
// see "manual" only once the addresses are in place.
std::vector<ProxySettingValue> settingsFor(int port) {
  std::vector<ProxySettingValue> settings;
  for (const char* child : kChildren) {
    const QString schema = kProxySchema + u'.' + QLatin1String(child);
    settings.push_back({schema, QStringLiteral("host"), QStringLiteral("'127.0.0.1'")});
    settings.push_back({schema, QStringLiteral("port"), QString::number(port)});
  }
  settings.push_back({kProxySchema, kMode, QStringLiteral("'manual'")});
  return settings;
}

}  // namespace

GnomeProxyBackend::GnomeProxyBackend(QString gsettings) : _gsettings(std::move(gsettings)) {}

bool GnomeProxyBackend::isAvailable() {
  const QString gsettings = findTool(QStringLiteral("gsettings"));
  return !gsettings.isEmpty() &&
         runTool(gsettings, {QStringLiteral("list-keys"), kProxySchema}).ok;
}

ProxySettingsRead GnomeProxyBackend::read() {
  ProxySettingsRead read;
  for (ProxySettingValue setting : settingsFor(0)) {
    const ToolRun run = runTool(_gsettings, {QStringLiteral("get"), setting.group, setting.key});
    if (!run.ok) return {{}, run.error};
    setting.value = run.output;
    read.values.push_back(setting);
  }
  return read;
}

QString GnomeProxyBackend::usePort(int port) {
  for (const ProxySettingValue& setting : settingsFor(port)) {
    if (QString error = set(setting); !error.isEmpty()) return error;
  }
  return {};
}

QString GnomeProxyBackend::restore(const std::vector<ProxySettingValue>& values) {
  // The mode first, so that nothing follows the local port while the rest goes back.
  std::vector<ProxySettingValue> ordered;
  for (const auto& value : values) {
    if (value.key == kMode) ordered.insert(ordered.begin(), value); else ordered.push_back(value);
  }
  QString firstError;
  for (const ProxySettingValue& setting : ordered) {
    // Every key is tried: one that fails must not keep the others on the local port.
    const QString error = set(setting);
    if (firstError.isEmpty()) firstError = error;
  }
  return firstError;
}

QString GnomeProxyBackend::set(const ProxySettingValue& setting) {
  const ToolRun run =
      runTool(_gsettings, {QStringLiteral("set"), setting.group, setting.key, setting.value});
  return run.ok ? QString() : run.error;
}

}  // namespace qor::app
