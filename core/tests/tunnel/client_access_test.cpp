// Which clients the proxy ports serve.

#include <gtest/gtest.h>

#include "tunnel/tcp_proxy.h"

namespace qor::CommonTcp {
namespace {

struct AddressCase {
  std::string name;
  std::string ip;
  bool admitted;
};

class DefaultClientAccess : public ::testing::TestWithParam<AddressCase> {};

TEST_P(DefaultClientAccess, AdmitsThisMachineAndPrivateNetworksOnly) {
  Proxy proxy;
  proxy.SetProxyConfig(qor::Proxy::Config{});
  EXPECT_EQ(proxy.ValidationUserByIp(GetParam().ip), GetParam().admitted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultClientAccess,
    ::testing::Values(AddressCase{"loopback", "127.0.0.1", true}, AddressCase{"loopback_range", "127.8.9.10", true},
                      AddressCase{"ten", "10.200.1.1", true}, AddressCase{"one_seven_two_inside", "172.31.255.254", true},
                      AddressCase{"one_seven_two_outside", "172.32.0.1", false},
                      AddressCase{"one_nine_two", "192.168.1.5", true}, AddressCase{"link_local", "169.254.3.4", true},
                      AddressCase{"shared_nat", "100.127.0.1", true}, AddressCase{"shared_nat_outside", "100.128.0.1", false},
                      AddressCase{"public_v4", "8.8.8.8", false}, AddressCase{"v6_loopback", "::1", true},
                      AddressCase{"v6_unique_local", "fd12:3456::1", true},
                      AddressCase{"v6_link_local_with_zone", "fe80::1%eth0", true},
                      AddressCase{"v6_public", "2001:4860::8888", false},
                      AddressCase{"v4_mapped_private", "::ffff:192.168.0.9", true},
                      AddressCase{"v4_mapped_public", "::ffff:8.8.4.4", false}, AddressCase{"not_an_address", "host", false},
                      AddressCase{"empty", "", false}),
    [](const auto& test) { return test.param.name; });

TEST(ClientAccess, AllowedClientsAdmitMoreAndUnreadableEntriesAdmitNobody) {
  Proxy proxy;
  qor::Proxy::Config config;
  config.AllowedClients = std::vector<std::string>{"203.0.113.0/24", "2001:db8::/32", "198.51.100.7", "bogus", "1.2.3.4/40"};
  proxy.SetProxyConfig(config);

  EXPECT_TRUE(proxy.ValidationUserByIp("203.0.113.200"));
  EXPECT_TRUE(proxy.ValidationUserByIp("::ffff:203.0.113.1"));
  EXPECT_FALSE(proxy.ValidationUserByIp("203.0.114.1"));
  EXPECT_TRUE(proxy.ValidationUserByIp("2001:db8:1::5"));
  EXPECT_TRUE(proxy.ValidationUserByIp("198.51.100.7"));
  EXPECT_FALSE(proxy.ValidationUserByIp("198.51.100.8"));
  EXPECT_TRUE(proxy.ValidationUserByIp("10.0.0.1"));
  EXPECT_EQ(ClientAccess(*config.AllowedClients).Unreadable(), (std::vector<std::string>{"bogus", "1.2.3.4/40"}));
}

TEST(ClientAccess, OwnSocks5CredentialsMustBeComplete) {
  Proxy proxy;
  EXPECT_TRUE(proxy.ValidationUserFlowByUserPass("alice", "secret"));
  // Either one empty would fall back to the account's own and open it to anyone.
  EXPECT_FALSE(proxy.ValidationUserFlowByUserPass("", ""));
  EXPECT_FALSE(proxy.ValidationUserFlowByUserPass("alice", ""));
  EXPECT_FALSE(proxy.ValidationUserFlowByUserPass("", "secret"));
}

}  // namespace
}  // namespace qor::CommonTcp
