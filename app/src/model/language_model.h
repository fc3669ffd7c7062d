#pragma once
// One language the App offers: its own name and its locale. `isSelected` marks the current one in
// the language list and is never stored.

#include <optional>

#include "model/json_fields.h"

namespace qor::app {

struct LanguageModel {
  QString name;
  QString languageCode;
  QString countryCode;
  bool isSelected = false;

  static std::optional<LanguageModel> fromJson(const Json& json);
  Json toJson() const;

  friend bool operator==(const LanguageModel&, const LanguageModel&) = default;
};

}  // namespace qor::app
