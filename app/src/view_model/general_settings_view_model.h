#pragma once
// The languages the App offers and the switch between them.

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "model/language_model.h"

namespace qor::app {

class GeneralSettingsViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")
  // Each entry: {name, languageCode, countryCode, isSelected}.
  Q_PROPERTY(QVariantList languageList READ languageListVariant NOTIFY languageListChanged)

 public:
  explicit GeneralSettingsViewModel(QObject* parent = nullptr);

  const std::vector<LanguageModel>& languageList() const { return _languageList; }

  // Marks the stored language as selected (English when none is stored).
  void initSettingConfig();

  // Switches every text of the App to `language` at once and stores the choice for the next
  // start and for the requests' language headers.
  void selectLanguage(const LanguageModel& language);

  // A tap on the dialog's row `index`: switch to that language and mark it alone as selected.
  Q_INVOKABLE void selectLanguageAt(int index);

 signals:
  void languageListChanged();

 private:
  void markSelected(const QString& languageCode, const QString& countryCode);
  QVariantList languageListVariant() const;

  std::vector<LanguageModel> _languageList;
};

}  // namespace qor::app
