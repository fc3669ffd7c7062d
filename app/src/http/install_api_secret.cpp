/*
 * Has the core's routine load or create the secret file in the given directory and converts the
 * result for Qt.
 */
#include "http/install_api_secret.h"

#include <QtGlobal>

#include "secret/api_secret.h"

namespace qor::app {

QString installApiSecret(const QString& directory) {
  const QString file = QDir(directory).filePath(QString::fromLatin1(secret::kApiSecretFileName));
  const secret::ApiSecret secret = secret::LoadOrCreateApiSecret(file.toStdString());
  // An error is only logged; the caller gets the value alone.
  if (!secret.error.empty()) qWarning("control API secret: %s", secret.error.c_str());
  return QString::fromStdString(secret.value);
}

}  // namespace qor::app
