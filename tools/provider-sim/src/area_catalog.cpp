/*
 * Serves country and state data from a directory of JSON files. Open checks countries.json,
 * collects its codes and keeps the text exactly as read for CountriesJson, while StatesJson reads
 * a country's file anew on each call.
 */
#include "area_catalog.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace provsim {
namespace {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

qor::Result<AreaCatalog> AreaCatalog::Open(const std::filesystem::path& directory) {
  AreaCatalog catalog;
  catalog.directory_ = directory;
  auto text = ReadWholeFile(directory / "countries.json");
  if (!text) return {{}, qor::Error("no area data in " + directory.string() + " (countries.json)")};
  const auto list = nlohmann::json::parse(*text, nullptr, false);
  // Text that is not JSON fails here as well, since parse then yields a discarded value.
  if (!list.is_array()) return {{}, qor::Error((directory / "countries.json").string() + " is not a list")};
  for (const auto& country : list) {
    if (!country.is_object() || !country.contains("name") || !country["name"].is_string()) {
      return {{}, qor::Error((directory / "countries.json").string() + " has an entry without a name")};
    }
    // The "name" field holds the country code, such as "DE", and not the English name.
    catalog.codes_.insert(country["name"].get<std::string>());
  }
  catalog.countries_json_ = std::move(*text);
  return {std::move(catalog), {}};
}

std::optional<std::string> AreaCatalog::StatesJson(const std::string& country_code) const {
  // Only codes from the list reach the file system, so a key never names another path.
  if (!codes_.contains(country_code)) return std::nullopt;
  // A listed code whose file cannot be opened also gives nothing, just like an unlisted one.
  return ReadWholeFile(directory_ / (country_code + ".json"));
}

}  // namespace provsim
