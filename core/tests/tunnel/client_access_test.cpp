// Which clients the proxy ports serve.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include "config/lan_access.h"
#include "tunnel/tcp_proxy.h"

namespace qor::CommonTcp {
namespace {

// One client address and the verdict expected in each mode. The name becomes part of the test's
// name, so it keeps to letters, digits and underscores.
struct AddressCase {
  std::string name;
  std::string ip;
  bool localOnly;  // admitted with LAN access off
  bool withLan;    // admitted with LAN access on
};

class ClientAccessCases : public ::testing::TestWithParam<AddressCase> {};

// Without allowed_clients only this machine is served; LAN access lists the private networks.
TEST_P(ClientAccessCases, LocalOnlyByDefaultAndPrivateNetworksWhenLanAccessIsOn) {
  Proxy local;
  local.SetProxyConfig(qor::Proxy::Config{});
  qor::Proxy::Config lanConfig;
  // Passing no list with LAN access on yields a list that holds the private networks, so both
  // modes run through the same AllowedClients check.
  lanConfig.AllowedClients = qor::Proxy::WithLanAccess(std::nullopt, true);
  Proxy lan;
  lan.SetProxyConfig(lanConfig);

  EXPECT_EQ(local.ValidationUserByIp(GetParam().ip), GetParam().localOnly) << "LAN access off";
  EXPECT_EQ(lan.ValidationUserByIp(GetParam().ip), GetParam().withLan) << "LAN access on";
  // AdmitsClient must give the same verdict as ValidationUserByIp under the default configuration.
  EXPECT_EQ(local.AdmitsClient(GetParam().ip), GetParam().localOnly);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClientAccessCases,
                         ::testing::Values(AddressCase{"loopback", "127.0.0.1", true, true},
                                           AddressCase{"loopback_range", "127.8.9.10", true, true},
                                           AddressCase{"ten", "10.200.1.1", false, true},
                                           AddressCase{"one_seven_two_inside", "172.31.255.254", false, true},
                                           AddressCase{"one_seven_two_outside", "172.32.0.1", false, false},
                                           AddressCase{"one_nine_two", "192.168.1.5", false, true},
                                           AddressCase{"link_local", "169.254.3.4", false, true},
                                           AddressCase{"shared_nat", "100.127.0.1", false, true},
                                           AddressCase{"shared_nat_outside", "100.128.0.1", false, false},
                                           AddressCase{"public_v4", "8.8.8.8", false, false},
                                           AddressCase{"v6_loopback", "::1", true, true},
                                           AddressCase{"v6_unique_local", "fd12:3456::1", false, true},
                                           AddressCase{"v6_link_local_with_zone", "fe80::1%eth0", false, true},
                                           AddressCase{"v6_public", "2001:4860::8888", false, false},
                                           AddressCase{"v4_mapped_loopback", "::ffff:127.0.0.1", true, true},
                                           AddressCase{"v4_mapped_private", "::ffff:192.168.0.9", false, true},
                                           AddressCase{"v4_mapped_public", "::ffff:8.8.4.4", false, false},
                                           AddressCase{"not_an_address", "host", false, false},
                                           AddressCase{"empty", "", false, false}),
                         [](const auto& test) { return test.param.name; });

TEST(ClientAccess, AnAddressOfThisMachineIsServedWithoutLanAccess) {
  // Every interface address of this machine counts as the machine itself.
  ifaddrs* list = nullptr;
  // The list is allocated by the system and stays valid until freeifaddrs, so the loop may keep
  // plain pointers into it.
  ASSERT_EQ(::getifaddrs(&list), 0);
  Proxy proxy;
  proxy.SetProxyConfig(qor::Proxy::Config{});
  int checked = 0;
  for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    // An interface may have no address, in which case ifa_addr is null. Only IPv4 entries are
    // checked here.
    if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN];
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr, text, sizeof text);
    EXPECT_TRUE(proxy.AdmitsClient(text)) << text;
    ++checked;
  }
  ::freeifaddrs(list);
  // Guards against a loop that skipped every entry and so tested nothing.
  EXPECT_GT(checked, 0);
}

TEST(ClientAccess, AllowedClientsAdmitMoreAndUnreadableEntriesAdmitNobody) {
  Proxy proxy;
  qor::Proxy::Config config;
  config.AllowedClients =
      std::vector<std::string>{"203.0.113.0/24", "2001:db8::/32", "198.51.100.7", "bogus", "1.2.3.4/40"};
  proxy.SetProxyConfig(config);

  EXPECT_TRUE(proxy.ValidationUserByIp("203.0.113.200"));
  EXPECT_TRUE(proxy.ValidationUserByIp("::ffff:203.0.113.1"));
  EXPECT_FALSE(proxy.ValidationUserByIp("203.0.114.1"));
  EXPECT_TRUE(proxy.ValidationUserByIp("2001:db8:1::5"));
  EXPECT_TRUE(proxy.ValidationUserByIp("198.51.100.7"));
  EXPECT_FALSE(proxy.ValidationUserByIp("198.51.100.8"));
  // Listing some networks does not turn LAN access on.
  EXPECT_FALSE(proxy.ValidationUserByIp("10.0.0.1"));
  EXPECT_EQ(ClientAccess(*config.AllowedClients).Unreadable(), (std::vector<std::string>{"bogus", "1.2.3.4/40"}));
}

TEST(ClientAccess, OwnSocks5CredentialsMustBeComplete) {
  Proxy proxy;
  // No configuration is set and the pair still passes: what counts here is that both parts are
  // non-empty, not a match with a stored account.
  EXPECT_TRUE(proxy.ValidationUserFlowByUserPass("alice", "secret"));
  // Either one empty would fall back to the account's own and open it to anyone.
  EXPECT_FALSE(proxy.ValidationUserFlowByUserPass("", ""));
  EXPECT_FALSE(proxy.ValidationUserFlowByUserPass("alice", ""));
  EXPECT_FALSE(proxy.ValidationUserFlowByUserPass("", "secret"));
}

}  // namespace
}  // namespace qor::CommonTcp
