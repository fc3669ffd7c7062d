// The upstream's SOCKS5 side over loopback, in wire octets.

#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace provsim {
namespace {

using test::Socks5ConnectDomain;
using test::Socks5UserPass;
using test::TcpClient;

// Speaks SOCKS5 to the upstream in raw octets and reads replies by exact length, so the stream
// stays aligned from one message to the next. Successful cases go through greeting, user/password
// sub-negotiation and connect request, and some then send HTTP over the same socket. Refused ones
// stop at the step that fails.
constexpr char kPassword[] = "demo-pass-2024";

// Takes ints so that computed values such as port >> 8 can be listed without a narrowing error;
// each is cast to a single octet.
std::string Octets(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

class UpstreamSocks5 : public test::SimulatorTest {
 protected:
  // Greeting offering no-auth and user/password, as the core's client does, then the sub-negotiation.
  void SignIn(TcpClient& client, const std::string& user, const std::string& password) {
    // The two status octets that answer the credentials are left unread, so the caller must read
    // them before anything else. A failed ASSERT here returns only from this helper, not from the
    // test.
    client.Send(Octets({0x05, 0x02, 0x00, 0x02}));
    ASSERT_EQ(client.ReadExactly(2), Octets({0x05, 0x02}));
    client.Send(Socks5UserPass(user, password));
  }
};

TEST_F(UpstreamSocks5, ConnectToTheEchoHostByName) {
  TcpClient client(Upstream("us"));
  SignIn(client, "demo-zone-qor-rg-US-city-Boston", kPassword);
  EXPECT_EQ(client.ReadExactly(2), Octets({0x01, 0x00}));
  client.Send(Socks5ConnectDomain("ip.sim", 443));
  EXPECT_EQ(client.ReadExactly(10), Octets({0x05, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0}));
  client.Send("GET / HTTP/1.1\r\nHost: ip.sim\r\nConnection: close\r\n\r\n");
  const auto echo = nlohmann::json::parse(TcpClient::BodyOf(client.ReadHttpAnswer()));
  EXPECT_EQ(echo["city"], "Boston");
  // The close is expected because the inner request asked for Connection: close.
  EXPECT_TRUE(client.PeerClosed());
}

TEST_F(UpstreamSocks5, MessagesSplitAcrossWritesAreReadWhole) {
  TcpClient client(Upstream());
  // All three messages go out without waiting for replies, so octets that arrive early must be
  // kept for the next step. The answers add up to 2 + 2 + 10 = 14 octets.
  const std::string all =
      Octets({0x05, 0x01, 0x02}) + Socks5UserPass("demo-zone-qor", kPassword) + Socks5ConnectDomain("ip.sim", 80);
  for (const char octet : all) client.Send(std::string(1, octet));
  EXPECT_EQ(client.ReadExactly(2 + 2 + 10), Octets({0x05, 0x02, 0x01, 0x00, 0x05, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0}));
}

TEST_F(UpstreamSocks5, WrongPasswordFailsTheSubNegotiation) {
  TcpClient client(Upstream());
  SignIn(client, "demo-zone-qor", "wrong");
  EXPECT_EQ(client.ReadExactly(2), Octets({0x01, 0x01}));
  EXPECT_TRUE(client.PeerClosed());
  const auto logins = AdminLogins();
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0]["protocol"], "socks5");
  EXPECT_EQ(logins[0]["username"], "demo-zone-qor");
  EXPECT_EQ(logins[0]["result"], "wrong credentials");
}

TEST_F(UpstreamSocks5, AGreetingWithoutUserPasswordIsRefused) {
  TcpClient client(Upstream());
  // The core offers only "no authentication" when it has no user name.
  client.Send(Octets({0x05, 0x01, 0x00}));
  // 0xFF in place of a method number says that none of the offered methods is acceptable.
  EXPECT_EQ(client.ReadExactly(2), Octets({0x05, 0xFF}));
  EXPECT_TRUE(client.PeerClosed());
}

struct RequestCase {
  const char* name;
  std::string request;
  int reply;
};

// Test names already say which case ran; print just that.
void PrintTo(const RequestCase& test_case, std::ostream* out) { *out << test_case.name; }

class UpstreamSocks5Request : public UpstreamSocks5, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(UpstreamSocks5Request, AnswersWithTheReplyCode) {
  TcpClient client(Upstream());
  SignIn(client, "demo-zone-qor", kPassword);
  ASSERT_EQ(client.ReadExactly(2), Octets({0x01, 0x00}));
  client.Send(GetParam().request);
  // Refusals use the same 10-octet form as success; only the second octet, the reply code, is
  // compared.
  const std::string reply = client.ReadExactly(10);
  EXPECT_EQ(reply[1], static_cast<char>(GetParam().reply));
}

// UnknownAddressType stops after the type octet: the address length depends on the type, so the
// reply must come without waiting for more.
INSTANTIATE_TEST_SUITE_P(
    Requests, UpstreamSocks5Request,
    ::testing::Values(
        // BIND
        RequestCase{"BindIsNotSupported", Octets({0x05, 0x02, 0x00, 0x01, 127, 0, 0, 1, 0, 80}), 0x07},
        // an unknown address type
        RequestCase{"UnknownAddressType", Octets({0x05, 0x01, 0x00, 0x05}), 0x08},
        // a documentation address outside loopback
        RequestCase{"NonLoopbackTarget", Octets({0x05, 0x01, 0x00, 0x01, 192, 0, 2, 1, 0, 80}), 0x02},
        // the echo host on a port it does not serve
        RequestCase{"EchoHostOtherPort", Socks5ConnectDomain("ip.sim", 8080), 0x05}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(UpstreamSocks5, ConnectByIpv4ReachesALoopbackTarget) {
  test::HeadRecorder target;
  const std::uint16_t port = static_cast<std::uint16_t>(std::stoi(target.Address().substr(10)));
  TcpClient client(Upstream());
  SignIn(client, "demo-zone-qor", kPassword);
  ASSERT_EQ(client.ReadExactly(2), Octets({0x01, 0x00}));
  // The port goes high octet first: 8080 would be 31, 144, as 31 * 256 + 144 = 8080.
  client.Send(Octets({0x05, 0x01, 0x00, 0x01, 127, 0, 0, 1, port >> 8, port & 0xFF}));
  EXPECT_EQ(client.ReadExactly(10).substr(0, 2), Octets({0x05, 0x00}));
  client.Send("GET /via-socks HTTP/1.1\r\n\r\n");
  EXPECT_EQ(TcpClient::BodyOf(client.ReadHttpAnswer()), "recorded");
  EXPECT_EQ(target.Head(), "GET /via-socks HTTP/1.1\r\n\r\n");
}

}  // namespace
}  // namespace provsim
