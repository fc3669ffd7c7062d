// Build step: converts the packaged area data into the web API's compact files.
//   provider-sim-areas ISO_3166_1_JSON ISO_3166_2_JSON CITY_JSON OUTPUT_DIR

#include <fstream>
#include <iostream>

#include "area_data_builder.h"

namespace {

// Failures come back in err rather than as exceptions: the parser is told not to throw and marks
// bad input as discarded.
qor::Result<nlohmann::json> ReadJson(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {{}, qor::Error(std::string("cannot read ") + path)};
  auto value = nlohmann::json::parse(in, nullptr, false);
  if (value.is_discarded()) return {{}, qor::Error(std::string(path) + " is not JSON")};
  return {std::move(value), {}};
}

}  // namespace

// Exits with 2 for a wrong argument count, 1 when reading, building or writing fails, and 0 on
// success. Writing comes last, so unreadable input leaves the output directory untouched.
int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: " << argv[0] << " ISO_3166_1_JSON ISO_3166_2_JSON CITY_JSON OUTPUT_DIR\n";
    return 2;
  }
  provsim::AreaSources sources;
  // Each slot points into sources, so a parsed file lands directly in its own field. The first
  // failure ends the run.
  for (auto [slot, path] : {std::pair{&sources.countries, argv[1]}, std::pair{&sources.subdivisions, argv[2]},
                            std::pair{&sources.cities, argv[3]}}) {
    auto read = ReadJson(path);
    if (read.err) {
      std::cerr << read.err.Text() << '\n';
      return 1;
    }
    *slot = std::move(read.value);
  }
  auto files = provsim::BuildAreaFiles(sources);
  if (files.err) {
    std::cerr << files.err.Text() << '\n';
    return 1;
  }
  if (auto err = provsim::WriteAreaFiles(files.value, argv[4])) {
    std::cerr << err.Text() << '\n';
    return 1;
  }
  return 0;
}
