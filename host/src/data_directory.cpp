#include "data_directory.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace qor::host {

QString appDataDirectory() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

Error enterDataDirectory(const QString& directory) {
  if (directory.isEmpty()) return Error("no per-user data directory");
  if (!QDir().mkpath(directory)) return Error("cannot create " + directory.toStdString());
  // Only the user may read the account configurations kept here.
  QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  if (!QDir::setCurrent(directory)) return Error("cannot enter " + directory.toStdString());
  return {};
}

}  // namespace qor::host
