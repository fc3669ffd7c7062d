#include "common/quit_app.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>
#include <utility>

#include "plugin/s5_proxy_plugin.h"

namespace qor::app {

void quitAfterCoreClosed(std::function<void()> quit, std::chrono::milliseconds wait) {
  // Whichever comes first, the host's answer or the time-out, ends the program; the other does
  // nothing.
  auto pending = std::make_shared<std::function<void()>>(std::move(quit));
  const auto finish = [pending] {
    if (!*pending) return;
    const auto run = std::exchange(*pending, {});
    run();
  };
  if (!S5ProxyPlugin::closeProxy(finish)) {
    finish();
    return;
  }
  QTimer::singleShot(wait, QCoreApplication::instance(), finish);
}

}  // namespace qor::app
