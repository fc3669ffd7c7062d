// Which requests the control API serves: the user's (the secret, or scripts at a loopback
// address), never a web page's.
#include "api/caller_check.h"

#include <gtest/gtest.h>

#include <string>

namespace qor::Api {
namespace {

// One row of the table: the Caller handed to MayServe and the answer it must give. The name
// becomes the suffix of the gtest case, so it has to be unique in the table and made of letters,
// digits and underscores.
struct CallerCase {
  std::string name;
  Caller caller;
  bool served;
};

// A script on this machine: curl http://127.0.0.1:PORT/...
Caller Script() { return {.addressAdmitted = true, .onThisMachine = true, .hasHost = true, .host = "127.0.0.1:9000"}; }
// Takes the caller by value, so a row edits its own copy of Script(). A row therefore differs from
// the served script only in the fields its lambda sets, and a refusal can be put down to those
// fields.
Caller With(Caller caller, auto change) {
  change(caller);
  return caller;
}

class CallerCheck : public ::testing::TestWithParam<CallerCase> {};

TEST_P(CallerCheck, ServesTheUserNotWebPages) { EXPECT_EQ(MayServe(GetParam().caller), GetParam().served); }

INSTANTIATE_TEST_SUITE_P(
    Cases, CallerCheck,
    ::testing::Values(
        CallerCase{"script_at_127_0_0_1", Script(), true},
        CallerCase{"script_at_localhost", With(Script(), [](Caller& c) { c.host = "localhost:9000"; }), true},
        CallerCase{"script_at_127_range", With(Script(), [](Caller& c) { c.host = "127.3.2.1"; }), true},
        CallerCase{"script_at_v6_loopback", With(Script(), [](Caller& c) { c.host = "[::1]:9000"; }), true},
        CallerCase{"address_bar_sec_fetch_none", With(Script(), [](Caller& c) { c.secFetchSite = "none"; }), true},
        CallerCase{"no_host_header",
                   With(Script(),
                        [](Caller& c) {
                          // Both fields change together: the row stands for a request without the
                          // header, not for one whose header is empty.
                          c.hasHost = false;
                          c.host = "";
                        }),
                   false},
        CallerCase{"host_0_0_0_0", With(Script(), [](Caller& c) { c.host = "0.0.0.0:9000"; }), false},
        CallerCase{"host_network_address", With(Script(), [](Caller& c) { c.host = "10.77.0.1:9000"; }), false},
        CallerCase{"host_v4_mapped_loopback", With(Script(), [](Caller& c) { c.host = "[::ffff:127.0.0.1]:9000"; }),
                   false},
        CallerCase{"host_foreign_name", With(Script(), [](Caller& c) { c.host = "evil.example:9000"; }), false},
        CallerCase{"host_localhost_lookalike", With(Script(), [](Caller& c) { c.host = "localhost.evil.example"; }),
                   false},
        CallerCase{"page_at_localhost_other_port",
                   With(Script(),
                        [](Caller& c) {
                          c.origin = "http://localhost:3000";
                          c.secFetchSite = "same-site";
                        }),
                   false},
        CallerCase{"same_origin_fetch", With(Script(), [](Caller& c) { c.secFetchSite = "same-origin"; }), false},
        CallerCase{"cross_site_fetch", With(Script(), [](Caller& c) { c.secFetchSite = "cross-site"; }), false},
        CallerCase{"null_origin_file_page", With(Script(), [](Caller& c) { c.origin = "null"; }), false},
        CallerCase{"other_machine_at_loopback_host", With(Script(), [](Caller& c) { c.onThisMachine = false; }), false},
        CallerCase{"address_not_admitted", With(Script(), [](Caller& c) { c.addressAdmitted = false; }), false},
        CallerCase{"secret_at_network_address",
                   With(Script(),
                        [](Caller& c) {
                          // host_network_address sends this same host without the secret and is
                          // refused, so the pair pins down that the secret widens the accepted
                          // hosts.
                          c.hasSecret = true;
                          c.host = "10.77.0.1:9000";
                        }),
                   true},
        CallerCase{"secret_from_other_machine",
                   With(Script(),
                        [](Caller& c) {
                          // Being on another machine is enough for refusal in
                          // other_machine_at_loopback_host; the secret lifts that condition and
                          // the loopback host condition at once.
                          c.hasSecret = true;
                          c.onThisMachine = false;
                          c.host = "10.77.0.1";
                        }),
                   true},
        CallerCase{"secret_from_local_origin",
                   With(Script(),
                        [](Caller& c) {
                          c.hasSecret = true;
                          c.origin = "http://localhost:3000";
                        }),
                   true},
        CallerCase{"secret_but_foreign_origin",
                   With(Script(),
                        [](Caller& c) {
                          // The secret does not outweigh a foreign origin: the request still comes
                          // from a web page.
                          c.hasSecret = true;
                          c.origin = "https://evil.example";
                        }),
                   false},
        CallerCase{"secret_but_cross_site",
                   With(Script(),
                        [](Caller& c) {
                          c.hasSecret = true;
                          c.secFetchSite = "cross-site";
                        }),
                   false},
        CallerCase{"secret_but_rebound_name",
                   With(Script(),
                        [](Caller& c) {
                          c.hasSecret = true;
                          c.host = "evil.example";
                        }),
                   false},
        CallerCase{"secret_but_address_not_admitted",
                   With(Script(),
                        [](Caller& c) {
                          // Admission of the address is a condition of its own, which the secret
                          // does not replace.
                          c.hasSecret = true;
                          c.addressAdmitted = false;
                        }),
                   false}),
    [](const auto& test) { return test.param.name; });

// The near misses cover both length and content: one character short, the right length with a
// wrong last character, and one character too many.
TEST(SecretMatches, OnlyTheWholeSecret) {
  const std::string secret(64, 'a');
  EXPECT_TRUE(SecretMatches(secret, secret));
  EXPECT_FALSE(SecretMatches(std::string(63, 'a'), secret));
  // Sixty-three matching characters and then a "b": a comparison that stopped before the last
  // character would accept this.
  EXPECT_FALSE(SecretMatches(std::string(63, 'a') + "b", secret));
  EXPECT_FALSE(SecretMatches(secret + "a", secret));
  EXPECT_FALSE(SecretMatches("", secret));
  // No secret could be kept: nothing matches, not even an empty token.
  EXPECT_FALSE(SecretMatches("", ""));
}

}  // namespace
}  // namespace qor::Api
