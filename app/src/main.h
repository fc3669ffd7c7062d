#pragma once
// Entry of the App inside the host's QApplication.

#include <QQmlApplicationEngine>
#include <memory>

#include "common/initial_binding.h"

namespace qor::app {

class MyApp;

class App {
 public:
  // How the window first appears: shown, or (a start by the session, --autostart) kept in the
  // tray where one is shown and minimised where none is, unless no sign-in is stored.
  enum class WindowStart { Shown, Background };

  // Restores the stored language, builds the root view and shows the main window.
  // Null when the views could not be loaded. Tests pass their own services in `overrides`.
  static std::unique_ptr<App> launch(InitialBinding::Overrides overrides = {},
                                     WindowStart windowStart = WindowStart::Shown);
  ~App();

  QQmlApplicationEngine& engine() { return *_engine; }
  MyApp& root() { return *_root; }

 private:
  App() = default;

  std::unique_ptr<MyApp> _root;
  std::unique_ptr<QQmlApplicationEngine> _engine;
};

// Shows the main window and brings it to the front (a second start of the program).
void showMainWindow();

}  // namespace qor::app
