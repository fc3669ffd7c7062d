#pragma once
// Screenshots written for review to <build>/screenshots, and a check that one shows something.

#include <QDir>
#include <QImage>
#include <QSet>
#include <QString>

namespace qor::test {

// Distinct colours on a grid of samples: a blank or single-colour image has one.
inline int sampledColours(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 4) {
    for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y));
  }
  return colours.size();
}

inline QString screenshotPath(const QString& name) {
  const QString directory = QStringLiteral(QOR_TEST_BIN_DIR "/../screenshots");
  QDir().mkpath(directory);
  return QDir(directory).filePath(name);
}

}  // namespace qor::test
