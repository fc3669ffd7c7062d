#include "area_data_builder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "area_catalog.h"

namespace provsim {
namespace {

// A miniature of the packaged data, in the packages' own shapes.
AreaSources MiniSources() {
  AreaSources sources;
  sources.countries = nlohmann::json::parse(R"({"3166-1": [
    {"alpha_2": "FR", "name": "France"},
    {"alpha_2": "BO", "name": "Bolivia, Plurinational State of", "common_name": "Bolivia"},
    {"alpha_2": "AQ", "name": "Antarctica"}]})");
  // Ain names its parent as "ARA" and the Métropole de Lyon as "FR-ARA"; both forms have to lead
  // to the same region.
  sources.subdivisions = nlohmann::json::parse(R"({"3166-2": [
    {"code": "FR-ARA", "name": "Auvergne-Rhône-Alpes"},
    {"code": "FR-01", "name": "Ain", "parent": "ARA"},
    {"code": "FR-69M", "name": "Métropole de Lyon", "parent": "FR-ARA"},
    {"code": "FR-IDF", "name": "Île-de-France"},
    {"code": "BO-L", "name": "La Paz"}]})");
  // Lyon appears under 69M and again under ARA, which are one region after the roll-up, so it must
  // be listed once. "XX" matches no subdivision.
  sources.cities = nlohmann::json::parse(R"([
    ["Lyon", "FR", "69M", "0", "0"], ["Bourg-en-Bresse", "FR", "01", "0", "0"],
    ["Ambérieu-en-Bugey", "FR", "01", "0", "0"], ["Lyon", "FR", "ARA", "0", "0"],
    ["Paris", "FR", "IDF", "0", "0"], ["Nowhere", "FR", "XX", "0", "0"],
    ["La Paz", "BO", "L", "0", "0"]])");
  return sources;
}

TEST(AreaDataBuilder, CountriesAreListedByTheirCommonEnglishName) {
  auto files = BuildAreaFiles(MiniSources());
  ASSERT_FALSE(files.err) << files.err.Text();
  EXPECT_EQ(files.value.countries.dump(), R"([{"en_name":"Antarctica","name":"AQ"},{"en_name":"Bolivia","name":"BO"},)"
                                          R"({"en_name":"France","name":"FR"}])");
}

TEST(AreaDataBuilder, CitiesGoUnderTheirTopLevelSubdivisionOnce) {
  auto files = BuildAreaFiles(MiniSources());
  ASSERT_FALSE(files.err) << files.err.Text();
  // Ain and the Métropole de Lyon roll up into their region, whichever way the parent is written;
  // a city whose subdivision is unknown is left out.
  EXPECT_EQ(files.value.states.at("FR").dump(),
            R"({"Auvergne-Rhône-Alpes":["Ambérieu-en-Bugey","Bourg-en-Bresse","Lyon"],"Île-de-France":["Paris"]})");
  EXPECT_EQ(files.value.states.at("BO").dump(), R"({"La Paz":["La Paz"]})");
  // A country without subdivisions still gets an entry, an empty object, so looking it up does not
  // fail.
  EXPECT_EQ(files.value.states.at("AQ").dump(), "{}");
}

TEST(AreaDataBuilder, MalformedSourcesAreAnError) {
  AreaSources sources = MiniSources();
  // The row stops after the city name, so it has neither a country nor a subdivision code.
  sources.cities = nlohmann::json::parse(R"([["Lyon"]])");
  EXPECT_TRUE(BuildAreaFiles(sources).err);
}

TEST(AreaDataBuilder, WrittenFilesAreServedByTheCatalog) {
  auto files = BuildAreaFiles(MiniSources());
  ASSERT_FALSE(files.err);
  const auto dir = std::filesystem::path(testing::TempDir()) / "provider-sim-areas-test";
  // Clears whatever an interrupted earlier run may have left behind.
  std::filesystem::remove_all(dir);
  ASSERT_FALSE(WriteAreaFiles(files.value, dir));
  auto catalog = AreaCatalog::Open(dir);
  ASSERT_FALSE(catalog.err) << catalog.err.Text();
  EXPECT_EQ(catalog.value.CountriesJson(), files.value.countries.dump());
  EXPECT_EQ(catalog.value.StatesJson("BO"), files.value.states.at("BO").dump());
  // Only listed codes reach the file system.
  std::filesystem::create_directories(dir / "sub");
  // The file really exists, so the refusal below cannot be put down to a missing file.
  std::ofstream(dir / "sub" / "x.json") << "{}";
  EXPECT_FALSE(catalog.value.StatesJson("sub/x"));
  // Codes are matched with their case; the listed one is "FR".
  EXPECT_FALSE(catalog.value.StatesJson("fr"));
  std::filesystem::remove_all(dir);
}

TEST(AreaCatalog, ADirectoryWithoutDataIsAnError) {
  EXPECT_TRUE(AreaCatalog::Open(std::filesystem::path(testing::TempDir()) / "no-such-area-dir").err);
}

}  // namespace
}  // namespace provsim
