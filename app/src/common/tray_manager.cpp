#include "common/tray_manager.h"

#include <QCursor>
#include <QIcon>

namespace qor::app {

TrayManager::TrayManager(QObject* parent) : QObject(parent), _menu(std::make_unique<QMenu>()) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  _trayIcon = std::make_unique<QSystemTrayIcon>();
  connect(_trayIcon.get(), &QSystemTrayIcon::activated, this, &TrayManager::onActivated);
}

TrayManager::~TrayManager() = default;

void TrayManager::setIcon(const QString& asset) {
  _icon = asset;
  if (!_trayIcon) return;
  _trayIcon->setIcon(QIcon(asset));
  _trayIcon->show();
}

bool TrayManager::isShown() const {
  return _trayIcon && QSystemTrayIcon::isSystemTrayAvailable() && _trayIcon->isVisible();
}

void TrayManager::setContextMenu(const QList<TrayMenuItem>& items) {
  _items = items;
  // Clearing also deletes the actions the menu owns, and their connections with them, so setting
  // the menu again doesn't leave old entries behind.
  _menu->clear();
  for (const TrayMenuItem& item : items) {
    if (item.type == QLatin1String("separator")) {
      _menu->addSeparator();
      continue;
    }
    QAction* action = _menu->addAction(item.label);
    action->setEnabled(item.enabled);
    const QString key = item.key;
    connect(action, &QAction::triggered, this, [this, key] { clickMenuItem(key); });
  }
}

// The menu is not attached to the icon itself, so a right click opens it only when the listener
// answers onTrayIconRightMouseDown with this call.
void TrayManager::popUpContextMenu() {
  if (_trayIcon) _menu->popup(QCursor::pos());
}

void TrayManager::clickMenuItem(const QString& key) {
  if (_listener) _listener->onTrayMenuItemClick(key);
}

void TrayManager::onActivated(QSystemTrayIcon::ActivationReason reason) {
  if (!_listener) return;
  if (reason == QSystemTrayIcon::Trigger) {
    _listener->onTrayIconMouseDown();
  } else if (reason == QSystemTrayIcon::Context) {
    _listener->onTrayIconRightMouseDown();
  }
}

}  // namespace qor::app
