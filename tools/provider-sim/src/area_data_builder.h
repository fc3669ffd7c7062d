#pragma once
// Turns the packaged area data into the compact files the web API serves, once, at build time:
//   countries.json  the country list: [{"en_name": "Germany", "name": "DE"}, ...] by English name
//   <CODE>.json     one country's states: {"Bayern": ["Augsburg", ...], ...}
// Countries and states come from Debian's iso-codes (ISO 3166-1 and the top level of ISO 3166-2),
// cities from country-state-city, each placed under the top-level subdivision that contains it.
// Cities whose subdivision code iso-codes does not know are left out.

#include <filesystem>

#include <nlohmann/json.hpp>

#include "util/error.h"

namespace provsim {

struct AreaSources {
  nlohmann::json countries;     // iso_3166-1.json
  nlohmann::json subdivisions;  // iso_3166-2.json
  nlohmann::json cities;        // country-state-city city.json: [[name, country, state, lat, lon], ...]
};

struct AreaFiles {
  nlohmann::ordered_json countries;                      // the list as served
  std::map<std::string, nlohmann::ordered_json> states;  // country code -> states object
};

qor::Result<AreaFiles> BuildAreaFiles(const AreaSources& sources);
qor::Error WriteAreaFiles(const AreaFiles& files, const std::filesystem::path& directory);

}  // namespace provsim
