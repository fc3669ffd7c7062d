// QorManager: one process that hosts the App's window and the proxy core.
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "data_directory.h"
#include "desktop/autostart_entry.h"
#include "main.h"
#include "s5_proxy_plugin.h"
#include "single_instance.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("QorManager"));
  QApplication::setApplicationVersion(QStringLiteral(QOR_APP_VERSION));
  // Ties the window to the installed menu entry (qormanager.desktop) on Wayland and in docks.
  QGuiApplication::setDesktopFileName(QStringLiteral("qormanager"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/appIcon.svg")));
  // The window hides behind a tray icon or asks before quitting; the program ends only by Quit,
  // which closes the core first.
  application.setQuitOnLastWindowClosed(false);

  // Started by the session (the log-in entry): no window, the stored account's proxies up.
  const bool byTheSession =
      QApplication::arguments().contains(QLatin1String(qor::app::kAutostartFlag));

  qor::host::SingleInstance instance(qor::host::userRuntimeDirectory());
  if (!instance.claim()) {
    // The session starting it again has nothing to show; the user starting it again sees the
    // window of the one already running.
    if (byTheSession) return 0;
    if (!instance.notifyRunning()) {
      std::fputs("QorManager is already running but does not answer\n", stderr);
      return 1;
    }
    return 0;
  }

  if (const auto err = qor::host::enterDataDirectory(qor::host::appDataDirectory())) {
    std::fprintf(stderr, "QorManager: %s\n", err.Text().c_str());
    return 1;
  }
  qor::host::S5ProxyPlugin::registerWith(qor::host::linkedCore());

  int status = 1;
  {
    const auto app = qor::app::App::launch({}, byTheSession ? qor::app::App::WindowStart::Background
                                                            : qor::app::App::WindowStart::Shown);
    if (!app) return 1;
    QObject::connect(&instance, &qor::host::SingleInstance::activationRequested, &application,
                     [] { qor::app::showMainWindow(); });
    status = QApplication::exec();
  }
  // Quit has waited (for a bounded time) until the core closed its ports. Threads of the core may
  // still be winding down: end the process without running static destructors under them.
  std::fflush(nullptr);
  std::quick_exit(status);
}
