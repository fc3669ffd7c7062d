#pragma once
// Entry of the App: builds the root view inside the host's QApplication.

#include <QQmlApplicationEngine>
#include <memory>

namespace qor::app {

// Loads the App's main window (hidden until it is configured and shown). The engine owns the
// window; keep it for the life of the process. Null when the views could not be loaded.
std::unique_ptr<QQmlApplicationEngine> launch();

}  // namespace qor::app
