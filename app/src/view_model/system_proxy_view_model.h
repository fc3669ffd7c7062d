#pragma once
// The proxy list's "Use as system proxy" and "Stop using", and which proxy the desktop uses
// (the row's marker).

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "desktop/system_proxy.h"
#include "view_model/proxy_list_view_model.h"

namespace qor::app {

class SystemProxyViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")
  // The index of the proxy that the desktop uses, -1 for none.
  Q_PROPERTY(int activeProxyIndex READ activeProxyIndex NOTIFY activeProxyIndexChanged)

 public:
  SystemProxyViewModel(SystemProxy& systemProxy, const ProxyListViewModel& proxies,
                       QObject* parent = nullptr);

  int activeProxyIndex() const { return _activeProxyIndex; }

  // The row's proxy becomes the desktop's, through its first port. A failure is shown as an
  // error toast.
  Q_INVOKABLE void useAt(int row);
  void use(int proxyIndex, int port);
  Q_INVOKABLE void stopUsing();

 signals:
  void activeProxyIndexChanged();

 private:
  void refresh();
  // The desktop's proxy deleted or moved to other ports: the desktop follows, or goes back.
  void followProxies();
  void reportFailure(const QString& error);

  SystemProxy& _systemProxy;
  const ProxyListViewModel& _proxies;
  int _activeProxyIndex = -1;
};

}  // namespace qor::app
