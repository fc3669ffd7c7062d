/*
 * Checks which exit address a targeting gets and for how long it keeps it. The tests hand Pick a
 * time of their own, so a session can run out without any waiting. The last test pins down how an
 * index maps to an address.
 */
#include "upstream/exit_ip_picker.h"

#include <gtest/gtest.h>

#include <set>

namespace provsim {
namespace {

using std::chrono::minutes;

Targeting Sticky(const std::string& session, int session_minutes = 10) {
  Targeting t;
  t.account = "demo";
  t.zone = "qor";
  t.region = "US";
  t.session = session;
  t.session_minutes = session_minutes;
  return t;
}

TEST(ExitIpPicker, StickySessionKeepsItsAddressForItsSessionTime) {
  ExitIpPicker picker;
  const auto start = ExitIpPicker::Clock::now();
  const std::string first = picker.Pick(Sticky("s1"), start);
  EXPECT_EQ(picker.Pick(Sticky("s1"), start + minutes(9)), first);
  // The session time is exclusive: minute 9 still has the old address, minute 10 does not.
  EXPECT_NE(picker.Pick(Sticky("s1"), start + minutes(10)), first);
}

TEST(ExitIpPicker, EachPartOfTheTargetingSelectsItsOwnAddress) {
  ExitIpPicker picker;
  const auto now = ExitIpPicker::Clock::now();
  const std::string base = picker.Pick(Sticky("s1"), now);
  Targeting other_session = Sticky("s2");
  Targeting other_country = Sticky("s1");
  other_country.region = "DE";
  Targeting other_account = Sticky("s1");
  other_account.account = "someone";
  for (const Targeting& t : {other_session, other_country, other_account}) {
    EXPECT_NE(picker.Pick(t, now), base);
  }
  // Asking for the others in between must not disturb the first session.
  EXPECT_EQ(picker.Pick(Sticky("s1"), now), base);
}

TEST(ExitIpPicker, NamesWithoutSessionGetANewAddressEveryTime) {
  ExitIpPicker picker;
  Targeting rotating = Sticky("");
  std::set<std::string> seen;
  // An empty session means no stickiness, so even the same targeting must give 20 different
  // addresses.
  for (int i = 0; i < 20; ++i) seen.insert(picker.Pick(rotating, ExitIpPicker::Clock::now()));
  EXPECT_EQ(seen.size(), 20u);
}

TEST(ExitIpPicker, AddressesStayInTheDocumentationRanges) {
  // Each range gives 254 addresses, 1 to 254. Index 253 ends the first, 254 to 507 cover the
  // second, and 508 wraps round to the start.
  EXPECT_EQ(ExitAddressAt(0), "203.0.113.1");
  EXPECT_EQ(ExitAddressAt(253), "203.0.113.254");
  EXPECT_EQ(ExitAddressAt(254), "198.51.100.1");
  EXPECT_EQ(ExitAddressAt(507), "198.51.100.254");
  EXPECT_EQ(ExitAddressAt(508), "203.0.113.1");
}

}  // namespace
}  // namespace provsim
