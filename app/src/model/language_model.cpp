#include "model/language_model.h"

namespace qor::app {

namespace {

// `isSelected` belongs to the list on screen and is never stored.
const FieldTable<LanguageModel>& fields() {
  static const FieldTable<LanguageModel> table = {
      field("name", &LanguageModel::name),
      field("languageCode", &LanguageModel::languageCode),
      field("countryCode", &LanguageModel::countryCode),
  };
  return table;
}

}  // namespace

std::optional<LanguageModel> LanguageModel::fromJson(const Json& json) {
  return readFields(json, fields());
}

Json LanguageModel::toJson() const { return writeFields(*this, fields()); }

}  // namespace qor::app
