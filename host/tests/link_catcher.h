#pragma once
// Stands in for the desktop's browser: a test hands it to QDesktopServices::setUrlHandler (slot
// "open") and reads which links "Open Link" gave it.

#include <QList>
#include <QObject>
#include <QUrl>

namespace qor::test {

class LinkCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened.append(url); }
};

}  // namespace qor::test
