#include "plugin/s5_proxy_plugin.h"

#include <QLoggingCategory>
#include <QVariantMap>

#include "common/method_channel.h"

namespace qor::app {
namespace {

Q_LOGGING_CATEGORY(lcPlugin, "qor.app.plugin")

bool invoke(const QString& method, const QVariant& arguments, MethodChannel::Reply reply = {}) {
  const MethodChannel channel(S5ProxyPlugin::kChannelName);
  if (channel.invokeMethod(method, arguments, std::move(reply))) return true;
  qCWarning(lcPlugin) << "no host on channel" << S5ProxyPlugin::kChannelName << "for" << method;
  return false;
}

}  // namespace

const QString S5ProxyPlugin::kChannelName = QStringLiteral("s5_proxy_plugin");

bool S5ProxyPlugin::startProxy(const QString& password, int port, const QString& username) {
  // The port goes out as text like the other two values, so 1080 is sent as "1080".
  const QVariantMap arguments{
      {QStringLiteral("username"), username},
      {QStringLiteral("password"), password},
      {QStringLiteral("port"), QString::number(port)},
  };
  return invoke(QStringLiteral("start"), arguments);
}

bool S5ProxyPlugin::closeProxy(std::function<void()> closed) {
  MethodChannel::Reply reply;
  if (closed) reply = [closed = std::move(closed)](const QVariant&) { closed(); };
  return invoke(QStringLiteral("close"), QVariant(), std::move(reply));
}

}  // namespace qor::app
