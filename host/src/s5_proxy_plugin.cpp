#include "s5_proxy_plugin.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <thread>

#include "start_arguments.h"

namespace qor::host {

BackgroundQueue threadPerTask() {
  return [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
}

void S5ProxyPlugin::registerWith(CoreEntryPoints core, BackgroundQueue queue) {
  MethodChannel(QString::fromLatin1(kChannelName))
      .setMethodCallHandler(
          [plugin = S5ProxyPlugin(core, std::move(queue))](
              const QString& method, const QVariant& arguments, const MethodChannel::Reply& reply) {
            plugin.handleMethodCall(method, arguments, reply);
          });
}

void S5ProxyPlugin::handleMethodCall(const QString& method, const QVariant& arguments,
                                     const MethodChannel::Reply& reply) const {
  if (method == QLatin1String("start")) {
    start(arguments, reply);
  } else if (method == QLatin1String("close")) {
    close(reply);
  } else {
    reply(QString());
  }
}

void S5ProxyPlugin::close(const MethodChannel::Reply& reply) const {
  // Close blocks until the run it stops has shut its ports, so it never runs on the UI thread;
  // the answer goes back there once it has returned, for a caller that waits to quit.
  _queue([close = _core.close, reply, order = _order, ticket = _order->closeRequested()] {
    close();
    order->closeReturned(ticket);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [reply] { reply(QString()); }, Qt::QueuedConnection);
  });
}

void S5ProxyPlugin::start(const QVariant& arguments, const MethodChannel::Reply& reply) const {
  auto parsed = parseStartArguments(arguments);
  if (parsed.err) {
    qWarning("s5_proxy_plugin: start refused: %s", parsed.err.Text().c_str());
    reply(QVariant::fromValue(MethodCallError{QStringLiteral("bad_arguments"),
                                              QString::fromStdString(parsed.err.Text())}));
    return;
  }
  _queue([start = _core.start, args = std::move(parsed.value), order = _order,
          closesBefore = _order->lastRequested()] {
    order->waitForClosesUpTo(closesBefore);
    start(args.username.constData(), static_cast<std::size_t>(args.username.size()),
          args.password.constData(), static_cast<std::size_t>(args.password.size()), args.port);
  });
  reply(QString());
}

}  // namespace qor::host
