/*
 * Groups cities by country and top-level subdivision and writes the result as one JSON file per
 * country plus the country list. BuildAreaFiles indexes the subdivisions by code, follows their
 * parent links upwards and files each city under the name it reaches; WriteAreaFiles then puts the
 * result on disk. The index holds pointers into the sources, which must stay unchanged while the
 * build runs.
 */
#include "area_data_builder.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <unordered_map>

namespace provsim {
namespace {

using SubdivisionIndex = std::unordered_map<std::string, const nlohmann::json*>;

// "DE-BY" gives "DE"; a code without a hyphen comes back whole.
std::string CountryOf(const std::string& subdivision_code) {
  return subdivision_code.substr(0, subdivision_code.find('-'));
}

// iso-codes writes a parent either in full ("GB-ENG") or without the country ("ARA").
const nlohmann::json* ParentOf(const nlohmann::json& subdivision, const SubdivisionIndex& index) {
  if (!subdivision.contains("parent")) return nullptr;
  const std::string parent = subdivision["parent"].get<std::string>();
  const std::string code = subdivision["code"].get<std::string>();
  // The parent is tried as written, then with the country in front: for code "XX-1" and parent "A"
  // the keys are "A" and "XX-A".
  for (const std::string& key : {parent, CountryOf(code) + "-" + parent}) {
    if (const auto it = index.find(key); it != index.end()) return it->second;
  }
  return nullptr;
}

// The top-level subdivision that contains `subdivision`; a broken chain stops where it breaks.
const nlohmann::json& TopLevelOf(const nlohmann::json& subdivision, const SubdivisionIndex& index) {
  const nlohmann::json* current = &subdivision;
  // The limit ends the climb if parent links form a circle, which would otherwise loop for ever.
  for (int depth = 0; depth < 8; ++depth) {
    const nlohmann::json* parent = ParentOf(*current, index);
    if (!parent) break;
    current = parent;
  }
  return *current;
}

std::string EnglishName(const nlohmann::json& country) {
  // "name" is read even when "common_name" is present, so an entry without it throws.
  return country.value("common_name", country.at("name").get<std::string>());
}

nlohmann::ordered_json CountryList(const nlohmann::json& countries) {
  std::vector<std::pair<std::string, std::string>> named;  // English name, code
  for (const auto& country : countries.at("3166-1")) {
    named.emplace_back(EnglishName(country), country.at("alpha_2").get<std::string>());
  }
  // Pairs sort by name and then code, comparing bytes, so a name starting with an accented letter
  // comes after "Z".
  std::sort(named.begin(), named.end());
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& [en_name, code] : named) list.push_back({{"en_name", en_name}, {"name", code}});
  return list;
}

using StateCities = std::map<std::string, std::set<std::string>>;  // sorted, de-duplicated

}  // namespace

qor::Result<AreaFiles> BuildAreaFiles(const AreaSources& sources) {
  AreaFiles files;
  try {
    files.countries = CountryList(sources.countries);

    SubdivisionIndex index;
    for (const auto& subdivision : sources.subdivisions.at("3166-2")) {
      index[subdivision.at("code").get<std::string>()] = &subdivision;
    }
    std::map<std::string, StateCities> by_country;
    // The bare lookup creates an empty entry, so a listed country without subdivisions still gets
    // a file, holding {}.
    for (const auto& country : files.countries) by_country[country["name"].get<std::string>()];
    for (const auto& [code, subdivision] : index) {
      const nlohmann::json& top = TopLevelOf(*subdivision, index);
      // This creates the state with no cities yet; lower subdivisions land on the same name as
      // their top-level one.
      by_country[CountryOf(code)][top.at("name").get<std::string>()];
    }
    for (const auto& city : sources.cities) {
      const std::string country = city.at(1).get<std::string>();
      // A city given as "Augsburg", "DE", "BY" is looked up as "DE-BY".
      const auto it = index.find(country + "-" + city.at(2).get<std::string>());
      if (it == index.end()) continue;
      const std::string state = TopLevelOf(*it->second, index).at("name").get<std::string>();
      by_country[country][state].insert(city.at(0).get<std::string>());
    }
    for (const auto& [country, states] : by_country) {
      nlohmann::ordered_json object = nlohmann::ordered_json::object();
      for (const auto& [state, cities] : states) object[state] = cities;
      files.states[country] = std::move(object);
    }
  } catch (const nlohmann::json::exception& e) {
    return {{}, qor::Error(std::string("area sources are malformed: ") + e.what())};
  }
  return {std::move(files), {}};
}

qor::Error WriteAreaFiles(const AreaFiles& files, const std::filesystem::path& directory) {
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) return qor::Error("cannot create " + directory.string() + ": " + ec.message());
  auto write = [](const std::filesystem::path& path, const nlohmann::ordered_json& value) -> qor::Error {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << value.dump();
    // Flushing here brings out write errors that the stream's destructor would swallow, and it
    // also fails if the file never opened.
    if (!out.flush()) return qor::Error("cannot write " + path.string());
    return {};
  };
  for (const auto& [code, states] : files.states) {
    if (auto err = write(directory / (code + ".json"), states)) return err;
  }
  // Written last: its presence marks a complete directory.
  return write(directory / "countries.json", files.countries);
}

}  // namespace provsim
