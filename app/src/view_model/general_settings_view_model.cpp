/*
 * Keeps the fixed list of languages and which one is marked, and links it to the translator and
 * local storage. At start the stored choice only sets the mark; a tap goes through
 * selectLanguageAt, which switches the translator, saves the choice and then moves the mark.
 */
#include "view_model/general_settings_view_model.h"

#include <QVariantMap>

#include "common/initial_binding.h"
#include "language/translator.h"
#include "storage/local_storage.h"

namespace qor::app {

GeneralSettingsViewModel::GeneralSettingsViewModel(QObject* parent)
    : QObject(parent),
      _languageList{{QStringLiteral("English"), QStringLiteral("en"), QString()},
                    {QString::fromUtf8("中文繁體"), QStringLiteral("zh"), QStringLiteral("tw")}} {}

void GeneralSettingsViewModel::initSettingConfig() {
  const std::optional<LanguageModel> stored = InitialBinding::localStorage().getLanguageModel();
  if (stored) {
    markSelected(stored->languageCode, stored->countryCode);
  } else {
    // These codes must match the English entry of the constructor's list exactly, or no row would
    // be marked.
    markSelected(QStringLiteral("en"), QString());
  }
}

// Leaves the marks alone, so a caller that uses this directly still shows the earlier row as
// selected.
void GeneralSettingsViewModel::selectLanguage(const LanguageModel& language) {
  Translator::instance().setLocale(AppLocale{language.languageCode, language.countryCode});
  InitialBinding::localStorage().saveLanguageModel(language);
}

void GeneralSettingsViewModel::selectLanguageAt(int index) {
  // The index comes from QML, so one outside the list is ignored before it is used for access.
  if (index < 0 || index >= static_cast<int>(_languageList.size())) return;
  const LanguageModel language = _languageList[static_cast<size_t>(index)];
  selectLanguage(language);
  markSelected(language.languageCode, language.countryCode);
}

void GeneralSettingsViewModel::markSelected(const QString& languageCode,
                                            const QString& countryCode) {
  for (LanguageModel& language : _languageList) {
    // Both codes must agree: "zh" with an empty country does not match the "zh" and "tw" entry.
    // Assigning every entry clears the old mark in the same pass.
    language.isSelected =
        language.languageCode == languageCode && language.countryCode == countryCode;
  }
  emit languageListChanged();
}

// QML gets a copy as plain maps, so changing it there does not alter the list; it is built anew on
// each read.
QVariantList GeneralSettingsViewModel::languageListVariant() const {
  QVariantList list;
  for (const LanguageModel& language : _languageList) {
    list.append(QVariantMap{{QStringLiteral("name"), language.name},
                            {QStringLiteral("languageCode"), language.languageCode},
                            {QStringLiteral("countryCode"), language.countryCode},
                            {QStringLiteral("isSelected"), language.isSelected}});
  }
  return list;
}

}  // namespace qor::app
