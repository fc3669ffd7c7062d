#include "main.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUrl>

#include "common/home_page_controller.h"
#include "common/initial_binding.h"
#include "common/my_app.h"
#include "common/scene_graph_backend.h"
#include "common/window_util.h"
#include "language/translator.h"
#include "storage/local_storage.h"

namespace qor::app {

std::unique_ptr<App> App::launch(InitialBinding::Overrides overrides, WindowStart windowStart) {
  std::unique_ptr<App> app(new App());
  chooseSceneGraphBackend();
  InitialBinding::dependencies(std::move(overrides));
  const AppLocale locale = MyApp::startLocale(InitialBinding::localStorage().getLanguageModel());
  Translator::instance().setLocale(locale);

  app->_root = std::make_unique<MyApp>(locale);
  app->_engine = std::make_unique<QQmlApplicationEngine>();
  // A language switch redraws every text of the running views at once.
  Translator::instance().attachEngine(*app->_engine);
  app->_engine->addImportPath(QStringLiteral("qrc:/"));
  app->_engine->load(QUrl(QStringLiteral("qrc:/QorApp/qml/Main.qml")));
  if (app->_engine->rootObjects().isEmpty()) return nullptr;
  InitialBinding::homePageController().windowUtil()->setTrayShown(
      [root = QPointer<MyApp>(app->_root.get())] { return root && root->trayManager().isShown(); });
  InitialBinding::homePageController().windowUtil()->followMainWindow();
  // The session's end quits without the App's Quit: the desktop's proxy settings go back then
  // too, since the ports they name close with the process.
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, app->_root.get(),
                   [] { InitialBinding::systemProxy().stopUsing(); });
  // Started by the session the proxies come up on their own; without a stored sign-in there is
  // nothing to come up, and the user needs the window to sign in.
  const bool background = windowStart == WindowStart::Background &&
                          InitialBinding::localStorage().getLoginModel().has_value();
  if (!background) {
    WindowUtil::initWindowConfig();
  } else if (app->_root->trayManager().isShown()) {
    WindowUtil::initWindowConfig(WindowUtil::FirstShow::Hidden);
  } else {
    WindowUtil::initWindowConfig(WindowUtil::FirstShow::Minimized);
  }
  return app;
}

App::~App() {
  // The views go first: they hold on to the controller and the root.
  _engine.reset();
  _root.reset();
  InitialBinding::release();
}

void showMainWindow() { WindowUtil::showMainWindow(); }

}  // namespace qor::app
