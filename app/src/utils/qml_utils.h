#pragma once
// The small text and asset helpers the views call.

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "utils/break_word.h"
#include "utils/image_with_name.h"

namespace qor::app {

class QmlUtils : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Utils)
  QML_SINGLETON

 public:
  using QObject::QObject;

  Q_INVOKABLE static QString breakWord(const QString& text) { return qor::app::breakWord(text); }
  Q_INVOKABLE static QUrl imageWithName(const QString& name) {
    return qor::app::imageWithName(name);
  }
};

}  // namespace qor::app
