#pragma once
// The root of the App's views: holds the locale chosen at start and, each time the views are
// (re)built for a language, installs the tray icon and its menu.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

#include "common/tray_manager.h"
#include "common/window_util.h"
#include "language/app_locale.h"
#include "model/language_model.h"

class QQmlEngine;
class QJSEngine;

namespace qor::app {

class MyApp : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString languageCode READ languageCode CONSTANT)
  Q_PROPERTY(QString countryCode READ countryCode CONSTANT)

 public:
  // The one root of this process; it must outlive the views.
  explicit MyApp(AppLocale startLocale, QObject* parent = nullptr);
  ~MyApp() override;

  static MyApp* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

  // The stored language's locale, or English.
  static AppLocale startLocale(const std::optional<LanguageModel>& stored);

  const AppLocale& locale() const { return _startLocale; }
  QString languageCode() const { return _startLocale.languageCode; }
  QString countryCode() const { return _startLocale.countryCode; }

  // A new WindowUtil installs the tray; only the first one receives the tray's events.
  void initConfig();

  const TrayManager& trayManager() const { return _tray; }
  TrayManager& trayManager() { return _tray; }

 private:
  AppLocale _startLocale;
  TrayManager _tray;
  std::unique_ptr<WindowUtil> _trayListener;  // the first build's utility
};

}  // namespace qor::app
