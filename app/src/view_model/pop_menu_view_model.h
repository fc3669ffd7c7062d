#pragma once
// Opens the language dialog. It has no state: the dialog lives in the home page, which listens
// for the request.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qor::app {

class PopMenuViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")

 public:
  using QObject::QObject;

  Q_INVOKABLE void showLanguageSelectView() { emit languageSelectViewRequested(); }

 signals:
  void languageSelectViewRequested();
};

}  // namespace qor::app
