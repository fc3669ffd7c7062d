#include "view_model/system_proxy_view_model.h"

#include <algorithm>

#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "language/translator.h"

namespace qor::app {

SystemProxyViewModel::SystemProxyViewModel(SystemProxy& systemProxy,
                                           const ProxyListViewModel& proxies, QObject* parent)
    : QObject(parent), _systemProxy(systemProxy), _proxies(proxies) {
  connect(&_systemProxy, &SystemProxy::activeProxyChanged, this, &SystemProxyViewModel::refresh);
  connect(&_proxies, &ProxyListViewModel::proxyListLoaded, this,
          &SystemProxyViewModel::followProxies);
  refresh();
}

void SystemProxyViewModel::followProxies() {
  if (_activeProxyIndex < 0) return;
  const std::vector<ProxyModel>& proxies = _proxies.proxyList();
  const auto found = std::find_if(proxies.begin(), proxies.end(), [this](const ProxyModel& proxy) {
    return proxy.index == _activeProxyIndex;
  });
  if (found == proxies.end()) {
    stopUsing();
  } else if (std::optional<int> port = _systemProxy.activePort(); port != found->port) {
    if (const QString error = _systemProxy.use(found->index, found->port); !error.isEmpty()) {
      reportFailure(error);
    }
  }
}

void SystemProxyViewModel::useAt(int row) {
  if (const ProxyModel* proxy = _proxies.proxyAt(row)) use(proxy->index, proxy->port);
}

void SystemProxyViewModel::use(int proxyIndex, int port) {
  const QString error = _systemProxy.use(proxyIndex, port);
  if (!error.isEmpty()) {
    reportFailure(error);
    return;
  }
  InitialBinding::loadingOverlay().showSuccess(
      Translator::instance().translate("The desktop now uses this proxy"));
}

void SystemProxyViewModel::stopUsing() {
  if (const QString error = _systemProxy.stopUsing(); !error.isEmpty()) reportFailure(error);
}

void SystemProxyViewModel::refresh() {
  const int active = static_cast<int>(_systemProxy.activeProxyIndex().value_or(-1));
  if (_activeProxyIndex == active) return;
  _activeProxyIndex = active;
  emit activeProxyIndexChanged();
}

void SystemProxyViewModel::reportFailure(const QString& error) {
  // Our own reasons have their translation; a tool's message stays as the tool wrote it.
  const Translator& translator = Translator::instance();
  InitialBinding::loadingOverlay().showError(
      translator.translate("The desktop's proxy settings could not be changed") +
      QStringLiteral(": ") + translator.translate(error));
}

}  // namespace qor::app
