#pragma once
// The web API's area data: the directory written by the build step (see area_data_builder.h).
// Only the small country list is read at start; a country's states are read from its own file
// when asked for, so start-up stays fast and memory small.

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "util/error.h"

namespace provsim {

class AreaCatalog {
 public:
  static qor::Result<AreaCatalog> Open(const std::filesystem::path& directory);

  // The country list as JSON text.
  const std::string& CountriesJson() const { return countries_json_; }
  // The states object of a listed country code as JSON text; nothing for any other key.
  std::optional<std::string> StatesJson(const std::string& country_code) const;

 private:
  std::filesystem::path directory_;
  std::string countries_json_;
  std::set<std::string> codes_;
};

}  // namespace provsim
