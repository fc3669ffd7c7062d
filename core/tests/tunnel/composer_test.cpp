// The upstream user name and password composed for one client connection.

#include <gtest/gtest.h>

#include "tunnel/tcp_proxy.h"

namespace qor::CommonTcp {
namespace {

using qor::Proxy::ItemConfig;

// The starting item for the cases below, each of which changes a copy. Session is left at its
// default, and a positive SessionTime is what adds the sn and ts parts to the name.
ItemConfig StickyUs() {
  ItemConfig item;
  item.Username = "user1";
  item.Password = "pw1";
  item.Zone = "qor";
  item.Country = "US";
  item.SessionTime = 10;
  return item;
}

// clientUser and clientPassword are what a SOCKS5 client sent; when both are empty the item's own
// account is used.
struct ComposeCase {
  std::string name;
  ItemConfig item;
  std::string clientUser;
  std::string clientPassword;
  std::string proxyName;
  std::string proxyPassword;
};

class ComposerNames : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(ComposerNames, DecoratesTheUpstreamName) {
  const ComposeCase& c = GetParam();
  Proxy proxy;
  const zone::Auth auth =
      proxy.GetProxyDomainAndAuthKey("192.168.1.5", "12001", c.item, c.clientUser, c.clientPassword);
  EXPECT_EQ(auth.ProxyName, c.proxyName);
  EXPECT_EQ(auth.ProxyPassword, c.proxyPassword);
}

// Takes the item by value, so the caller's is untouched. The change is a plain function pointer,
// which only a lambda without captures converts to.
ItemConfig With(ItemConfig item, void (*change)(ItemConfig&)) {
  change(item);
  return item;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComposerNames,
    ::testing::Values(ComposeCase{"sticky", StickyUs(), "", "", "user1-zone-qor-rg-US-sn-1a0a20b3-ts-10", "pw1"},
                      ComposeCase{"after_one_session_change", With(StickyUs(), [](ItemConfig& i) { i.Session = 1; }),
                                  "", "", "user1-zone-qor-rg-US-sn-c9fbf0fb-ts-10", "pw1"},
                      ComposeCase{"rotating",
                                  With(StickyUs(),
                                       [](ItemConfig& i) {
                                         i.SessionTime = 0;
                                         i.Session = 7;
                                       }),
                                  "", "", "user1-zone-qor-rg-US", "pw1"},
                      ComposeCase{"negative_session_time_counts_as_5",
                                  With(StickyUs(), [](ItemConfig& i) { i.SessionTime = -3; }), "", "",
                                  "user1-zone-qor-rg-US-sn-1a0a20b3-ts-5", "pw1"},
                      ComposeCase{"empty_zone",
                                  With(StickyUs(),
                                       [](ItemConfig& i) {
                                         i.Zone.clear();
                                         i.SessionTime = 0;
                                       }),
                                  "", "", "user1-zone--rg-US", "pw1"},
                      ComposeCase{"full_targeting",
                                  With(StickyUs(),
                                       [](ItemConfig& i) {
                                         i.State = "California";
                                         i.City = "LosAngeles";
                                         i.Asn = "7922";
                                         i.SessionTime = 0;
                                       }),
                                  "", "", "user1-zone-qor-rg-US-st-California-city-LosAngeles-asn-7922", "pw1"},
                      ComposeCase{"socks5_client_credentials_replace_the_account",
                                  With(StickyUs(), [](ItemConfig& i) { i.SessionTime = 0; }), "alice", "secret",
                                  "alice-zone-qor-rg-US", "secret"},
                      ComposeCase{"empty_account",
                                  With(StickyUs(),
                                       [](ItemConfig& i) {
                                         i.Username.clear();
                                         i.SessionTime = 0;
                                       }),
                                  "", "", "-zone-qor-rg-US", "pw1"}),
    [](const auto& test) { return test.param.name; });

TEST(Composer, SessionIdsDifferPerClientAndPerPort) {
  Proxy proxy;
  const ItemConfig item = StickyUs();
  const std::string base = proxy.GetProxyDomainAndAuthKey("192.168.1.5", "12001", item, "", "").ProxyName;
  EXPECT_NE(proxy.GetProxyDomainAndAuthKey("192.168.1.6", "12001", item, "", "").ProxyName, base);
  EXPECT_NE(proxy.GetProxyDomainAndAuthKey("192.168.1.5", "12002", item, "", "").ProxyName, base);
  // Repeating the first call after the others gives the same name, so the id follows from the
  // inputs and not from chance or a call count.
  EXPECT_EQ(proxy.GetProxyDomainAndAuthKey("192.168.1.5", "12001", item, "", "").ProxyName, base);
}

TEST(Composer, UpstreamAddressComesFromTheProxyElseTheConfigAndIsPrinted) {
  Proxy proxy;
  qor::Proxy::Config config;
  config.ProxyUrl = "upstream.example:4950";
  config.ProxyServiceType = "socks";
  proxy.SetProxyConfig(config);
  ItemConfig item = StickyUs();

  ::testing::internal::CaptureStdout();
  // The item has no address of its own yet, so the one in the configuration is used.
  const zone::Auth fromConfig = proxy.GetProxyDomainAndAuthKey("10.0.0.2", "12001", item, "", "");
  item.ProxyUrl = "us.upstream.example:4951";
  const zone::Auth fromItem = proxy.GetProxyDomainAndAuthKey("10.0.0.2", "12001", item, "", "");
  // Text still held in the stdio buffer would be missing from the capture.
  std::fflush(stdout);
  const std::string printed = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(fromConfig.ProxyUrl, "upstream.example:4950");
  EXPECT_EQ(fromItem.ProxyUrl, "us.upstream.example:4951");
  // Only the address was overridden; the type still comes from the configuration.
  EXPECT_EQ(fromItem.ProxyServiceType, "socks");
  // The match is exact: one line per call, in call order, and nothing else.
  EXPECT_EQ(printed, "ProxyUrl: upstream.example:4950\nProxyUrl: us.upstream.example:4951\n");
}

}  // namespace
}  // namespace qor::CommonTcp
