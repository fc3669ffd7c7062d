#include "upstream/decorated_name.h"

#include <gtest/gtest.h>

namespace provsim {
namespace {

struct NameCase {
  const char* name;
  std::string text;
  // Filled by position: account, zone, region, state, city, asn, session, minutes. Parts that a
  // name leaves out are written as "" when a later one follows.
  Targeting expected;
};

// Test names already say which case ran; print just that.
void PrintTo(const NameCase& test_case, std::ostream* out) { *out << test_case.name; }

class DecoratedNameParses : public ::testing::TestWithParam<NameCase> {};

TEST_P(DecoratedNameParses, IntoItsParts) {
  auto parsed = ParseDecoratedName(GetParam().text);
  // An ASSERT, since the parsed value means nothing to compare after an error.
  ASSERT_FALSE(parsed.err) << parsed.err.Text();
  const Targeting& want = GetParam().expected;
  EXPECT_EQ(parsed.value.account, want.account);
  EXPECT_EQ(parsed.value.zone, want.zone);
  EXPECT_EQ(parsed.value.region, want.region);
  EXPECT_EQ(parsed.value.state, want.state);
  EXPECT_EQ(parsed.value.city, want.city);
  EXPECT_EQ(parsed.value.asn, want.asn);
  EXPECT_EQ(parsed.value.session, want.session);
  EXPECT_EQ(parsed.value.session_minutes, want.session_minutes);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DecoratedNameParses,
    ::testing::Values(NameCase{"ZoneOnly", "user1-zone-qor", {"user1", "qor"}},
                      NameCase{"StickyCountry",
                               "user1-zone-qor-rg-US-sn-1a0a20b3-ts-10",
                               {"user1", "qor", "US", "", "", "", "1a0a20b3", 10}},
                      NameCase{"EveryPart",
                               "acc-zone-z-rg-DE-st-Bayern-city-München-asn-3320-sn-ab-ts-5",
                               {"acc", "z", "DE", "Bayern", "München", "3320", "ab", 5}},
                      NameCase{"EmptyZone", "user1-zone--rg-US", {"user1", "", "US"}},
                      NameCase{"HyphensInsideValues",
                               "a-b-zone-qor-rg-DE-st-Baden-Württemberg-city-Winston-Salem",
                               {"a-b", "qor", "DE", "Baden-Württemberg", "Winston-Salem"}},
                      NameCase{"BlanksInsideValues",
                               "u-zone-qor-rg-US-st-New York-city-New York City",
                               {"u", "qor", "US", "New York", "New York City"}},
                      NameCase{"CityWithoutState", "u-zone-qor-rg-US-city-Boston", {"u", "qor", "US", "", "Boston"}}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

struct BadName {
  const char* name;
  std::string text;
};

// Test names already say which case ran; print just that.
void PrintTo(const BadName& test_case, std::ostream* out) { *out << test_case.name; }

class DecoratedNameRejects : public ::testing::TestWithParam<BadName> {};

TEST_P(DecoratedNameRejects, Malformed) { EXPECT_TRUE(ParseDecoratedName(GetParam().text).err); }

INSTANTIATE_TEST_SUITE_P(Names, DecoratedNameRejects,
                         ::testing::Values(BadName{"PlainAccount", "user1"}, BadName{"NoAccount", "-zone-qor"},
                                           BadName{"SessionWithoutTime", "u-zone-qor-sn-ab"},
                                           BadName{"TimeWithoutSession", "u-zone-qor-ts-10"},
                                           BadName{"ZeroMinutes", "u-zone-qor-sn-ab-ts-0"},
                                           BadName{"NegativeMinutes", "u-zone-qor-sn-ab-ts--3"},
                                           BadName{"MinutesNotANumber", "u-zone-qor-sn-ab-ts-10m"},
                                           BadName{"EmptySession", "u-zone-qor-sn--ts-10"},
                                           BadName{"EmptyCountry", "u-zone-qor-rg--st-X"}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace provsim
