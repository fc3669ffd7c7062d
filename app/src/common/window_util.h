#pragma once
// Operations on the main window for the top bar's buttons, and the tray's listener.

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "common/tray_manager.h"

namespace qor::app {

class WindowUtil : public QObject, public TrayListener {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The home controller and the root view own the window utilities")
  Q_PROPERTY(bool maximized READ maximized NOTIFY maximizedChanged)
  Q_PROPERTY(
      bool showQuitPrompt READ showQuitPrompt WRITE setShowQuitPrompt NOTIFY showQuitPromptChanged)

 public:
  // Whether a tray icon is really shown, so that a hidden window can be found again.
  using TrayShown = std::function<bool()>;
  // Ends the event loop once the core has closed.
  using QuitAction = std::function<void()>;

  explicit WindowUtil(QObject* parent = nullptr);

  // The App's main window, or null before it is loaded.
  static QWindow* mainWindow();
  // How initWindowConfig() leaves the window.
  enum class FirstShow { Shown, Hidden, Minimized };

  // Frameless, 1200x640 and no smaller, centred, titled; then shown and focused (or left in the
  // tray, or minimised).
  static void initWindowConfig(FirstShow firstShow = FirstShow::Shown);
  static void showMainWindow();

  bool maximized() const { return _maximized; }
  // The close button's question: quit (stopping the proxies) or minimise.
  bool showQuitPrompt() const { return _showQuitPrompt; }
  void setShowQuitPrompt(bool show);

  // Without one (the default) no tray counts as shown.
  void setTrayShown(TrayShown trayShown) { _trayShown = std::move(trayShown); }
  // QCoreApplication::quit unless told otherwise.
  void setQuitAction(QuitAction quit) { _quit = std::move(quit); }

  // Installs the tray icon and its menu; the first utility to do so receives the tray's events.
  void setTrayManager(TrayManager& tray);
  // Starts following the loaded main window: its state, and the window manager's own close
  // (Alt+F4, a task bar's Close), which then goes the way of the close button.
  void followMainWindow() { trackedWindow(); }

  Q_INVOKABLE void windowMaximize();
  Q_INVOKABLE void windowMinimize();
  // With a tray icon shown the window only hides; without one, hiding would leave the program
  // running where nobody can find it, so the quit prompt opens instead.
  Q_INVOKABLE void windowClose();
  // Ends the program: the window goes, the core is closed (its answer awaited for a bounded
  // time), then the event loop ends. Stored state is written at each change, so nothing is lost.
  Q_INVOKABLE void quitApp();
  // Hands the window to the window manager's move. The top bar calls it only once the pressed
  // pointer has moved: the manager keeps the pointer from then on, and a second click of a double
  // click would never reach the bar.
  Q_INVOKABLE void startWindowDrag();

  void onTrayIconMouseDown() override;
  void onTrayIconRightMouseDown() override;
  void onTrayMenuItemClick(const QString& key) override;

 signals:
  void maximizedChanged();
  void showQuitPromptChanged();
  void windowDragStarted();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setMaximized(bool maximized);
  // The main window, watched for state changes from the first use on.
  QWindow* trackedWindow();

  bool _maximized = false;
  bool _showQuitPrompt = false;
  bool _quitting = false;
  TrayShown _trayShown;
  QuitAction _quit;
  TrayManager* _tray = nullptr;
  QPointer<QWindow> _tracked;
};

}  // namespace qor::app
