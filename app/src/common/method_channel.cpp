#include "method_channel.h"

#include <QHash>

namespace qor {
namespace {

// The process's channel registry: one handler per channel name, used from the UI thread only.
QHash<QString, MethodChannel::Handler>& handlers() {
  static QHash<QString, MethodChannel::Handler> registry;
  return registry;
}

}  // namespace

MethodChannel::MethodChannel(QString name) : _name(std::move(name)) {}

void MethodChannel::setMethodCallHandler(Handler handler) const {
  if (handler) {
    handlers().insert(_name, std::move(handler));
  } else {
    handlers().remove(_name);
  }
}

bool MethodChannel::invokeMethod(const QString& method, const QVariant& arguments,
                                 Reply reply) const {
  const auto found = handlers().constFind(_name);
  if (found == handlers().constEnd()) return false;
  // A copy, so that a handler may replace itself while it runs.
  const Handler handler = found.value();
  handler(method, arguments, reply ? reply : Reply([](const QVariant&) {}));
  return true;
}

}  // namespace qor
