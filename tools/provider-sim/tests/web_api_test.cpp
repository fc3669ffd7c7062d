// The web API's area lists over loopback, served from the packaged data.

#include <gtest/gtest.h>

#include <algorithm>

#include "sim_fixture.h"

namespace provsim {
namespace {

// Posts forms to the area-list endpoint and checks the JSON envelope: code 1 comes with the
// payload in ret_data, and an unknown key gives code -1 with the reason in msg. The key also
// decides the payload's shape: an array of countries without one, an object from state to cities
// with a country code.
class WebApi : public test::SimulatorTest {};

TEST_F(WebApi, WithoutCacheKeyAnswersTheCountryList) {
  auto client = WebClient();
  // A missing key and an empty one have to mean the same.
  for (const httplib::Params& form : {httplib::Params{}, httplib::Params{{"cache_key", ""}}}) {
    const auto answer = PostForm(client, "/get_all_area_all", form);
    EXPECT_EQ(answer["code"], 1);
    const auto& countries = answer["ret_data"];
    ASSERT_TRUE(countries.is_array());
    EXPECT_GT(countries.size(), 240u);
    const auto germany =
        std::find_if(countries.begin(), countries.end(), [](const auto& c) { return c["name"] == "DE"; });
    ASSERT_NE(germany, countries.end());
    EXPECT_EQ((*germany)["en_name"], "Germany");
  }
}

TEST_F(WebApi, WithACountryCodeAnswersItsStatesAndCities) {
  auto client = WebClient();
  const auto answer = PostForm(client, "/get_all_area_all", {{"cache_key", "US"}});
  EXPECT_EQ(answer["code"], 1);
  const auto& states = answer["ret_data"];
  ASSERT_TRUE(states.is_object());
  ASSERT_TRUE(states.contains("California"));
  const auto& cities = states["California"];
  EXPECT_NE(std::find(cities.begin(), cities.end(), "Los Angeles"), cities.end());
  EXPECT_TRUE(states.contains("Texas"));
}

TEST_F(WebApi, UnknownKeysAreRefused) {
  auto client = WebClient();
  // Keys are matched exactly, so lower-case us fails although US works, and a path-like key gets
  // the same answer as any other unknown word.
  for (const char* key : {"XX", "us", "Random", "../accounts", "countries"}) {
    const auto answer = PostForm(client, "/get_all_area_all", {{"cache_key", key}});
    EXPECT_EQ(answer["code"], -1) << key;
    EXPECT_EQ(answer["msg"], std::string("unknown area: ") + key);
  }
}

TEST_F(WebApi, RequestsWithoutTheAppsHeadersAreRefused) {
  auto client = WebClient();
  // Posts directly instead of through PostForm, so the app's headers are absent. The refusal
  // arrives as an ordinary answer with a JSON body, not as a failed call.
  auto result = client.Post("/get_all_area_all", httplib::Params{});
  ASSERT_TRUE(result);
  EXPECT_EQ(nlohmann::json::parse(result->body)["msg"], "missing header: platform");
}

}  // namespace
}  // namespace provsim
