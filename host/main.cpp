// QorManager: hosts the App's window and the proxy core in one process.
#include <QApplication>

#include "main.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  auto engine = qor::app::launch();
  if (!engine) return 1;
  return application.exec();
}
