/*
 * Registers the single root object for QML and installs the tray at construction and again at each
 * language change.
 */
#include "common/my_app.h"

#include <QJSEngine>

#include "language/translator.h"
#include "model/language_model.h"

namespace qor::app {
namespace {

MyApp* root = nullptr;

}  // namespace

MyApp::MyApp(AppLocale startLocale, QObject* parent)
    : QObject(parent), _startLocale(std::move(startLocale)) {
  root = this;
  initConfig();
  // A language change rebuilds the views; the tray menu follows with the new labels.
  connect(&Translator::instance(), &Translator::localeChanged, this, &MyApp::initConfig);
}

MyApp::~MyApp() {
  // A newer root that has replaced this one stays registered.
  if (root == this) root = nullptr;
}

MyApp* MyApp::create(QQmlEngine*, QJSEngine*) {
  if (!root) qFatal("MyApp: the root view does not exist");
  QJSEngine::setObjectOwnership(root, QJSEngine::CppOwnership);
  return root;
}

AppLocale MyApp::startLocale(const std::optional<LanguageModel>& stored) {
  if (!stored) return {QStringLiteral("en"), QString()};
  return {stored->languageCode, stored->countryCode};
}

void MyApp::initConfig() {
  auto windowUtil = std::make_unique<WindowUtil>();
  windowUtil->setTrayManager(_tray);
  // The first utility is kept for the tray's events; a later one is destroyed on return, after it
  // has set up the tray.
  if (!_trayListener) _trayListener = std::move(windowUtil);
}

}  // namespace qor::app
