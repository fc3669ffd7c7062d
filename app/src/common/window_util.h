#pragma once
// Operations on the main window for the top bar's buttons, and the tray's listener.

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include "common/tray_manager.h"

namespace qor::app {

class WindowUtil : public QObject, public TrayListener {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The home controller and the root view own the window utilities")
  Q_PROPERTY(bool maximized READ maximized NOTIFY maximizedChanged)

 public:
  explicit WindowUtil(QObject* parent = nullptr);

  // The App's main window, or null before it is loaded.
  static QWindow* mainWindow();
  // Frameless, 1200x640 and no smaller, centred, titled; then shown and focused.
  static void initWindowConfig();
  static void showMainWindow();

  bool maximized() const { return _maximized; }

  // Installs the tray icon and its menu; the first utility to do so receives the tray's events.
  void setTrayManager(TrayManager& tray);

  Q_INVOKABLE void windowMaximize();
  Q_INVOKABLE void windowMinimize();
  Q_INVOKABLE void windowClose();
  // Hands the window to the window manager's move. The top bar calls it only once the pressed
  // pointer has moved: the manager keeps the pointer from then on, and a second click of a double
  // click would never reach the bar.
  Q_INVOKABLE void startWindowDrag();

  void onTrayIconMouseDown() override;
  void onTrayIconRightMouseDown() override;
  void onTrayMenuItemClick(const QString& key) override;

 signals:
  void maximizedChanged();
  void windowDragStarted();

 private:
  void setMaximized(bool maximized);
  // The main window, watched for state changes from the first use on.
  QWindow* trackedWindow();

  bool _maximized = false;
  TrayManager* _tray = nullptr;
  QPointer<QWindow> _tracked;
};

}  // namespace qor::app
