#include "utils/image_with_name.h"

#include <QFile>
#include <QFileInfo>

namespace qor::app {

QUrl imageWithName(const QString& name) {
  const QString path = QStringLiteral("images/") + name;
  if (!QFile::exists(QStringLiteral(":/") + path)) {
    const QFileInfo file(path);
    const QString svg =
        file.path() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".svg");
    if (QFile::exists(QStringLiteral(":/") + svg)) return QUrl(QStringLiteral("qrc:/") + svg);
  }
  return QUrl(QStringLiteral("qrc:/") + path);
}

QUrl flagImage(const QString& code) {
  if (!code.isEmpty()) {
    const QUrl flag =
        imageWithName(QStringLiteral("country/") + code.toLower() + QStringLiteral(".png"));
    // The URL's path already begins with a slash, so a colon alone turns
    // "qrc:/images/country/us.svg" into the resource path ":/images/country/us.svg" that QFile
    // understands.
    if (QFile::exists(QLatin1Char(':') + flag.path())) return flag;
  }
  return imageWithName(QStringLiteral("peer.png"));
}

}  // namespace qor::app
