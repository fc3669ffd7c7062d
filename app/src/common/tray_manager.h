#pragma once
// The system tray icon and its menu. Without a system tray (headless sessions, some desktops)
// the icon is not shown but the menu is still kept, so the rest of the App works the same.

#include <QList>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <memory>

namespace qor::app {

struct TrayMenuItem {
  QString key;    // "show_window", "exit_app"; empty for a separator
  QString type;   // "normal" or "separator"
  QString label;  // already translated
  bool enabled = true;
};

// Receives the tray's events.
class TrayListener {
 public:
  virtual ~TrayListener() = default;
  virtual void onTrayIconMouseDown() = 0;
  virtual void onTrayIconRightMouseDown() = 0;
  virtual void onTrayMenuItemClick(const QString& key) = 0;
};

class TrayManager : public QObject {
  Q_OBJECT

 public:
  explicit TrayManager(QObject* parent = nullptr);
  ~TrayManager() override;

  bool hasListener() const { return _listener != nullptr; }
  // The listener must outlive the tray.
  void addListener(TrayListener* listener) { _listener = listener; }

  // `asset` is a resource path such as ":/images/tray_icon.svg".
  void setIcon(const QString& asset);
  void setContextMenu(const QList<TrayMenuItem>& items);
  void popUpContextMenu();

  // An icon is on a system tray now: the desktop has one and the icon is visible there.
  bool isShown() const;

  const QString& icon() const { return _icon; }
  const QList<TrayMenuItem>& menuItems() const { return _items; }

  // Delivers a click on a menu entry as the platform menu would.
  void clickMenuItem(const QString& key);

 private:
  void onActivated(QSystemTrayIcon::ActivationReason reason);

  TrayListener* _listener = nullptr;
  QString _icon;
  QList<TrayMenuItem> _items;
  std::unique_ptr<QMenu> _menu;
  std::unique_ptr<QSystemTrayIcon> _trayIcon;  // null without a system tray
};

}  // namespace qor::app
