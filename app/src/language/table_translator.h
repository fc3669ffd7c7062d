#pragma once
// Hands the App's lookup to Qt's translation machinery, so qsTr() and QCoreApplication::translate()
// show the current language's text whatever their context.

#include <QTranslator>

namespace qor::app {

class TableTranslator : public QTranslator {
 public:
  using QTranslator::QTranslator;

  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override;
  bool isEmpty() const override { return false; }
};

}  // namespace qor::app
