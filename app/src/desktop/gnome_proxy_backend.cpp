#include "desktop/gnome_proxy_backend.h"

#include <algorithm>

#include "desktop/run_tool.h"

namespace qor::app {
namespace {

const QString kProxySchema = QStringLiteral("org.gnome.system.proxy");
const QString kMode = QStringLiteral("mode");
const char* const kChildren[] = {"http", "https", "socks"};

}  // namespace

GnomeProxyBackend::GnomeProxyBackend(QString gsettings) : _gsettings(std::move(gsettings)) {}

bool GnomeProxyBackend::isAvailable() {
  const QString gsettings = findTool(QStringLiteral("gsettings"));
  return !gsettings.isEmpty() && runTool(gsettings, {QStringLiteral("list-keys"), kProxySchema}).ok;
}

// The mode last: a desktop that follows the settings should see "manual" only once the
// addresses are in place.
std::vector<ProxySettingValue> GnomeProxyBackend::settingsFor(int port) const {
  std::vector<ProxySettingValue> settings;
  for (const char* child : kChildren) {
    const QString schema = kProxySchema + u'.' + QLatin1String(child);
    settings.push_back({schema, QStringLiteral("host"), QStringLiteral("'127.0.0.1'")});
    settings.push_back({schema, QStringLiteral("port"), QString::number(port)});
  }
  settings.push_back({kProxySchema, kMode, QStringLiteral("'manual'")});
  return settings;
}

ProxySettingsRead GnomeProxyBackend::readOne(const ProxySettingValue& setting) {
  const ToolRun run = runTool(_gsettings, {QStringLiteral("get"), setting.group, setting.key});
  if (!run.ok) return {{}, run.error};
  return {{{setting.group, setting.key, run.output}}, {}};
}

QString GnomeProxyBackend::writeOne(const ProxySettingValue& setting) {
  const ToolRun run =
      runTool(_gsettings, {QStringLiteral("set"), setting.group, setting.key, setting.value});
  return run.ok ? QString() : run.error;
}

// The mode first, so that nothing follows the local port while the rest goes back.
std::vector<ProxySettingValue> GnomeProxyBackend::restoreOrder(
    std::vector<ProxySettingValue> values) const {
  std::stable_partition(values.begin(), values.end(),
                        [](const ProxySettingValue& value) { return value.key == kMode; });
  return values;
}

}  // namespace qor::app
