// Exit IPs as clients of the upstream see them, and the admin record of what they sent.

#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace provsim {
namespace {

using test::BasicAuthorization;
using test::TcpClient;

class ExitIp : public test::SimulatorTest {
 protected:
  // One new connection through the upstream at `upstream` to the echo host.
  std::string ExitIpFor(const std::string& user, const std::string& upstream) {
    TcpClient client(upstream);
    client.Send("CONNECT ip.sim:80 HTTP/1.1\r\n" + BasicAuthorization(user, "demo-pass-2024") + "\r\n");
    client.ReadExactly(39);
    client.Send("GET / HTTP/1.1\r\nConnection: close\r\n\r\n");
    return nlohmann::json::parse(TcpClient::BodyOf(client.ReadHttpAnswer()))["ip"];
  }
};

TEST_F(ExitIp, StickyNamesKeepTheirIpAcrossConnectionsAndRegions) {
  const std::string sticky = "demo-zone-qor-rg-US-sn-1a0a20b3-ts-10";
  const std::string first = ExitIpFor(sticky, Upstream("common"));
  EXPECT_EQ(ExitIpFor(sticky, Upstream("us")), first);
  // Switching IP changes the session id, and with it the exit.
  EXPECT_NE(ExitIpFor("demo-zone-qor-rg-US-sn-c9fbf0fb-ts-10", Upstream("common")), first);
  EXPECT_NE(ExitIpFor("demo-zone-qor-rg-DE-sn-1a0a20b3-ts-10", Upstream("common")), first);
}

TEST_F(ExitIp, RotatingNamesGetANewIpPerConnection) {
  const std::string rotating = "demo-zone-qor-rg-US";
  const std::string first = ExitIpFor(rotating, Upstream());
  EXPECT_NE(ExitIpFor(rotating, Upstream()), first);
}

TEST_F(ExitIp, AdminRecordShowsWhatEachClientSent) {
  const std::string ip = ExitIpFor("demo-zone-qor-rg-US-sn-ab-ts-5", Upstream("sg"));
  const auto logins = AdminLogins();
  ASSERT_EQ(logins.size(), 1u);
  const auto& entry = logins[0];
  EXPECT_EQ(entry["seq"], 1);
  EXPECT_EQ(Upstream("sg"), "127.0.0.1:" + std::to_string(entry["port"].get<int>()));
  EXPECT_EQ(entry["protocol"], "http");
  EXPECT_EQ(entry["command"], "CONNECT");
  EXPECT_EQ(entry["username"], "demo-zone-qor-rg-US-sn-ab-ts-5");
  EXPECT_EQ(entry["target"], "ip.sim:80");
  EXPECT_EQ(entry["exit_ip"], ip);
  EXPECT_EQ(entry["result"], "ok");
  EXPECT_EQ(entry.dump().find("demo-pass-2024"), std::string::npos);

  auto client = AccountClient();
  auto cleared = client.Delete("/admin/upstream-logins");
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->status, 204);
  EXPECT_TRUE(AdminLogins().empty());
}

}  // namespace
}  // namespace provsim
