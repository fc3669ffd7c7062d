#include "main.h"

#include <QUrl>

namespace qor::app {

std::unique_ptr<QQmlApplicationEngine> launch() {
  auto engine = std::make_unique<QQmlApplicationEngine>();
  engine->addImportPath(QStringLiteral("qrc:/"));
  engine->load(QUrl(QStringLiteral("qrc:/QorApp/qml/Main.qml")));
  if (engine->rootObjects().isEmpty()) return nullptr;
  return engine;
}

}  // namespace qor::app
