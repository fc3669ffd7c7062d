#pragma once
// The UI's language: a language code and a country code ("zh" with "tw", "en" with "").

#include <QString>

namespace qor::app {

struct AppLocale {
  QString languageCode;
  QString countryCode;

  // The locale a key falls back to when the current language has no entry for it.
  static AppLocale fallback() { return {QStringLiteral("en"), QString()}; }

  friend bool operator==(const AppLocale&, const AppLocale&) = default;
};

}  // namespace qor::app
