#include "desktop/system_proxy.h"

#include "model/json_fields.h"

namespace qor::app {
namespace {

constexpr const char* kBackendKey = "backend";
constexpr const char* kProxyIndexKey = "proxyIndex";
constexpr const char* kPortKey = "port";
constexpr const char* kSavedKey = "saved";
constexpr const char* kGroupKey = "group";
constexpr const char* kKeyKey = "key";
constexpr const char* kValueKey = "value";

}  // namespace

struct SystemProxy::State {
  QString backend;
  qint64 proxyIndex = 0;
  qint64 port = 0;
  std::vector<ProxySettingValue> saved;  // the desktop's settings before the first change
};

SystemProxy::SystemProxy(LocalStorage& storage, Backends backends)
    : _storage(storage), _backends(std::move(backends)) {}

std::optional<qint64> SystemProxy::activeProxyIndex() const {
  const std::optional<State> state = load();
  return state ? std::optional<qint64>(state->proxyIndex) : std::nullopt;
}

std::optional<int> SystemProxy::activePort() const {
  const std::optional<State> state = load();
  return state ? std::optional<int>(static_cast<int>(state->port)) : std::nullopt;
}

QString SystemProxy::use(qint64 proxyIndex, int port) {
  std::optional<State> state = load();
  const bool wasInUse = state.has_value();
  std::unique_ptr<SystemProxyBackend> backend =
      wasInUse ? _backends.named(state->backend) : _backends.detect();
  if (!backend) return QStringLiteral("This desktop's proxy settings are not supported");
  if (!wasInUse) {
    const ProxySettingsRead before = backend->read();
    if (!before.error.isEmpty()) return before.error;
    state = State{backend->name(), proxyIndex, port, before.values};
  }
  const State previous = *state;
  state->proxyIndex = proxyIndex;
  state->port = port;
  // Saved before the change: what the desktop had must survive whatever happens next.
  if (!save(state)) return QStringLiteral("The earlier proxy settings could not be saved");
  const QString error = backend->usePort(port);
  if (!error.isEmpty()) {
    // A half-made change goes back at once: to the proxy used before, or to the saved settings
    // (which stay saved if even that fails, for the next try).
    if (wasInUse) {
      backend->usePort(static_cast<int>(previous.port));
      save(previous);
    } else if (backend->restore(previous.saved).isEmpty()) {
      save(std::nullopt);
    }
  }
  emit activeProxyChanged();
  return error;
}

QString SystemProxy::stopUsing() {
  const std::optional<State> state = load();
  if (!state) return {};
  std::unique_ptr<SystemProxyBackend> backend = _backends.named(state->backend);
  if (!backend) return QStringLiteral("This desktop's proxy settings are not supported");
  // The saved state stays until the settings are back, so that a failure can be tried again.
  if (QString error = backend->restore(state->saved); !error.isEmpty()) return error;
  save(std::nullopt);
  emit activeProxyChanged();
  return {};
}

std::optional<SystemProxy::State> SystemProxy::load() const {
  const std::optional<QString> text = _storage.getSystemProxyState();
  if (!text) return std::nullopt;
  const Json json = Json::parse(text->toStdString(), nullptr, false);
  State state;
  Json saved;
  if (!json.is_object() || !readRequired(json, kBackendKey, state.backend) ||
      !readRequired(json, kProxyIndexKey, state.proxyIndex) ||
      !readRequired(json, kPortKey, state.port) || !readRequired(json, kSavedKey, saved)) {
    return std::nullopt;
  }
  for (const Json& each : saved) {
    ProxySettingValue value;
    if (!readRequired(each, kGroupKey, value.group) || !readRequired(each, kKeyKey, value.key) ||
        !readRequired(each, kValueKey, value.value)) {
      return std::nullopt;
    }
    state.saved.push_back(std::move(value));
  }
  return state;
}

bool SystemProxy::save(const std::optional<State>& state) {
  if (!state) return _storage.saveSystemProxyState(std::nullopt);
  Json saved = Json::array();
  for (const ProxySettingValue& value : state->saved) {
    saved.push_back({{kGroupKey, toJsonValue(value.group)},
                     {kKeyKey, toJsonValue(value.key)},
                     {kValueKey, toJsonValue(value.value)}});
  }
  const Json json = {{kBackendKey, toJsonValue(state->backend)},
                     {kProxyIndexKey, state->proxyIndex},
                     {kPortKey, state->port},
                     {kSavedKey, saved}};
  return _storage.saveSystemProxyState(QString::fromStdString(json.dump()));
}

}  // namespace qor::app
