#include "common/window_util.h"

#include <QEvent>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "language/translator.h"
#include "common/macro.h"
#include "common/initial_binding.h"
#include "common/quit_app.h"

namespace qor::app {
namespace {

const QString kMainWindowName = QStringLiteral("mainWindow");
const QString kShowWindowKey = QStringLiteral("show_window");
const QString kExitAppKey = QStringLiteral("exit_app");

}  // namespace

WindowUtil::WindowUtil(QObject* parent) : QObject(parent) {}

// Matches on the objectName, so the root window has to carry exactly kMainWindowName; otherwise
// the window operations here return without doing anything.
QWindow* WindowUtil::mainWindow() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->objectName() == kMainWindowName) return window;
  }
  return nullptr;
}

void WindowUtil::initWindowConfig(FirstShow firstShow) {
  QWindow* window = mainWindow();
  if (!window) return;
  // The App draws its own title bar with minimise, maximise and close.
  window->setFlags(Qt::Window | Qt::FramelessWindowHint);
  window->setTitle(QStringLiteral("QorManager"));
  window->setMinimumSize(mainSize);
  window->resize(mainSize);
  if (const QScreen* screen = window->screen()) {
    QRect frame(QPoint(), mainSize);
    frame.moveCenter(screen->availableGeometry().center());
    window->setPosition(frame.topLeft());
  }
  switch (firstShow) {
    case FirstShow::Shown:
      showMainWindow();
      break;
    case FirstShow::Hidden:
      break;
    case FirstShow::Minimized:
      window->showMinimized();
      break;
  }
}

void WindowUtil::showMainWindow() {
  QWindow* window = mainWindow();
  if (!window) return;
  // Qt still counts a minimised window as visible, so that state is tested separately. A window
  // already on screen skips show(), which could take it out of its maximised state.
  if (window->visibility() == QWindow::Minimized || !window->isVisible()) window->show();
  window->raise();
  window->requestActivate();
}

void WindowUtil::setTrayManager(TrayManager& tray) {
  // A later utility still refreshes the icon and the translated labels, but its own _tray stays
  // null and the first one keeps the events.
  if (!tray.hasListener()) {
    tray.addListener(this);
    _tray = &tray;
  }
  tray.setIcon(QStringLiteral(":/images/tray_icon.svg"));
  const Translator& translator = Translator::instance();
  tray.setContextMenu({
      {kShowWindowKey, QStringLiteral("normal"), translator.translate("Show Proxy Manager"), true},
      {QString(), QStringLiteral("separator"), QString(), false},
      {kExitAppKey, QStringLiteral("normal"), translator.translate("Exit Proxy Manager"), true},
  });
}

void WindowUtil::windowMaximize() {
  QWindow* window = trackedWindow();
  if (!window) return;
  if (window->visibility() == QWindow::Maximized) {
    window->showNormal();
    // Updates the property at once; if windowStateChanged then reports the same state,
    // setMaximized finds nothing changed and emits nothing.
    setMaximized(false);
  } else {
    window->showMaximized();
    setMaximized(true);
  }
}

void WindowUtil::windowMinimize() {
  if (QWindow* window = trackedWindow()) window->showMinimized();
}

void WindowUtil::windowClose() {
  if (_trayShown && _trayShown()) {
    // Only the window goes; the tray brings it back, the proxy ports keep running.
    if (QWindow* window = trackedWindow()) window->hide();
    return;
  }
  setShowQuitPrompt(true);
}

void WindowUtil::setShowQuitPrompt(bool show) {
  if (_showQuitPrompt == show) return;
  _showQuitPrompt = show;
  emit showQuitPromptChanged();
}

void WindowUtil::quitApp() {
  if (_quitting) return;
  _quitting = true;
  setShowQuitPrompt(false);
  // The desktop's proxy settings go back before the ports they name close.
  if (InitialBinding::isRegistered()) InitialBinding::systemProxy().stopUsing();
  if (QWindow* window = mainWindow()) window->hide();
  quitAfterCoreClosed(_quit ? _quit : QuitAction([] { QCoreApplication::quit(); }));
}

void WindowUtil::startWindowDrag() {
  QWindow* window = trackedWindow();
  if (!window) return;
  window->startSystemMove();
  emit windowDragStarted();
}

void WindowUtil::onTrayIconMouseDown() { showMainWindow(); }

void WindowUtil::onTrayIconRightMouseDown() {
  if (_tray) _tray->popUpContextMenu();
}

void WindowUtil::onTrayMenuItemClick(const QString& key) {
  if (key == kShowWindowKey) {
    showMainWindow();
  } else if (key == kExitAppKey) {
    quitApp();
  }
}

void WindowUtil::setMaximized(bool maximized) {
  if (_maximized == maximized) return;
  _maximized = maximized;
  emit maximizedChanged();
}

QWindow* WindowUtil::trackedWindow() {
  QWindow* window = mainWindow();
  if (window && window != _tracked) {
    // Maximising through the window manager (keyboard, its own double click) flips the button too.
    _tracked = window;
    connect(window, &QWindow::windowStateChanged, this,
            [this](Qt::WindowState state) { setMaximized(state == Qt::WindowMaximized); });
    window->installEventFilter(this);
  }
  return window;
}

bool WindowUtil::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Close || watched != _tracked || _quitting)
    return QObject::eventFilter(watched, event);
  // Closing the window must not leave the program running where nobody can find it.
  event->ignore();
  windowClose();
  return true;
}

}  // namespace qor::app
