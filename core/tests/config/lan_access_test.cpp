// "Allow devices on my network" as allowed_clients keeps it.

#include "config/lan_access.h"

#include <gtest/gtest.h>

namespace qor::Proxy {
namespace {

using List = std::vector<std::string>;

List Lan() { return LanNetworks(); }
// Own entries come before the LAN networks, and the vectors compare element by element, so the
// cases also pin that order.
List Plus(List head, const List& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Both results start from the same before value; afterOff does not follow from afterOn.
struct LanCase {
  std::string name;
  AllowedClients before;
  bool isOn;
  AllowedClients afterOn;
  AllowedClients afterOff;
};

class LanAccessCases : public ::testing::TestWithParam<LanCase> {};

TEST_P(LanAccessCases, ReadsAndWritesTheList) {
  const LanCase& c = GetParam();
  EXPECT_EQ(IsLanAccessOn(c.before), c.isOn);
  EXPECT_EQ(WithLanAccess(c.before, true), c.afterOn);
  EXPECT_EQ(WithLanAccess(c.before, false), c.afterOff);
  EXPECT_TRUE(IsLanAccessOn(WithLanAccess(c.before, true)));
  EXPECT_FALSE(IsLanAccessOn(WithLanAccess(c.before, false)));
}

INSTANTIATE_TEST_SUITE_P(Cases, LanAccessCases,
                         ::testing::Values(LanCase{"no_list_is_local_only", std::nullopt, false, Lan(), std::nullopt},
                                           LanCase{"empty_list", List{}, false, Lan(), std::nullopt},
                                           LanCase{"hand_written_entries_stay", List{"203.0.113.0/24"}, false,
                                                   Plus({"203.0.113.0/24"}, Lan()), List{"203.0.113.0/24"}},
                                           LanCase{"on", Lan(), true, Lan(), std::nullopt},
                                           LanCase{"on_with_own_entry", Plus({"198.51.100.7"}, Lan()), true,
                                                   Plus({"198.51.100.7"}, Lan()), List{"198.51.100.7"}},
                                           LanCase{"some_private_networks_only_is_off",
                                                   List{"10.0.0.0/8", "192.168.0.0/16"}, false, Lan(), std::nullopt}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace qor::Proxy
