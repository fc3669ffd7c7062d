#pragma once
// The App's side of the method channel "s5_proxy_plugin": asks the host to start the proxy core
// for an account and to stop it again.

#include <QString>
#include <functional>

namespace qor::app {

class S5ProxyPlugin {
 public:
  static const QString kChannelName;

  // Sends "start" with the texts "username", "password" and "port"; the reply is ignored.
  // False when no host answers on the channel.
  static bool startProxy(const QString& password, int port, const QString& username);

  // Sends "close". The host answers once the core has closed every port of its run; `closed`
  // then runs on the UI thread. False when no host is there (`closed` never runs then).
  static bool closeProxy(std::function<void()> closed = {});
};

}  // namespace qor::app
