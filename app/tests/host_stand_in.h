#pragma once
// The host's side of the "s5_proxy_plugin" channel, for App tests without a core: "start" is
// answered at once, as the host answers when it has queued the core's start, and so is "close"
// (with no core there is nothing to wait for). Every method called is passed to `onCall`.

#include <functional>

#include "common/method_channel.h"

namespace qor::test {

inline void standInForTheHost(std::function<void(const QString& method)> onCall = {}) {
  qor::MethodChannel(QStringLiteral("s5_proxy_plugin"))
      .setMethodCallHandler([onCall = std::move(onCall)](const QString& method, const QVariant&,
                                                         const qor::MethodChannel::Reply& reply) {
        if (onCall) onCall(method);
        reply(QString());
      });
}

}  // namespace qor::test
