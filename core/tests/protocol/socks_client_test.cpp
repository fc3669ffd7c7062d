// The SOCKS5 client: its messages, and its handshake against a scripted upstream proxy.
#include <gtest/gtest.h>

#include "case_name.h"
#include "loopback_fixture.h"
#include "protocol/socks/client_conn.h"
#include "protocol/socks/client_messages.h"
#include "util/net/read_full.h"

namespace qor::testing {
namespace {

using namespace std::chrono_literals;

// The user name decides: a password without a user offers no authentication, a user without a
// password still offers user and password. Each of the two is sent behind a length of one octet,
// so 255 octets fit and 256 do not. If either is too long, the greeting offers method 00 alone,
// `05 01 00` in place of `05 02 00 02`.
TEST(SocksClientMessagesTest, GreetingOffersUserPassOnlyWhenItFits) {
  const std::string longText(256, 'x');
  const std::string longest(255, 'x');
  EXPECT_EQ(socks::ClientGreeting("", ""), Hex("05 01 00"));
  EXPECT_EQ(socks::ClientGreeting("", "secret"), Hex("05 01 00"));
  EXPECT_EQ(socks::ClientGreeting("u", ""), Hex("05 02 00 02"));
  EXPECT_EQ(socks::ClientGreeting(longest, longest), Hex("05 02 00 02"));
  EXPECT_EQ(socks::ClientGreeting(longText, "p"), Hex("05 01 00"));
  EXPECT_EQ(socks::ClientGreeting("u", longText), Hex("05 01 00"));
}

// Code 0 is success and has no text. The table ends at 8; each code tried beyond it gives the same
// text, so an unusual proxy still yields a readable error.
TEST(SocksClientMessagesTest, ReplyMessagesByCode) {
  EXPECT_EQ(socks::ReplyMessage(0), "");
  EXPECT_EQ(socks::ReplyMessage(1), "general failure");
  EXPECT_EQ(socks::ReplyMessage(5), "connection refused");
  EXPECT_EQ(socks::ReplyMessage(8), "address type not supported");
  EXPECT_EQ(socks::ReplyMessage(9), "unknown error");
  EXPECT_EQ(socks::ReplyMessage(0x2A), "unknown error");
}

// `port` is 0 whenever `error` is set.
struct PortCase {
  const char* name;
  const char* text;
  std::uint16_t port;
  const char* error;
};

class DestinationPortTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(DestinationPortTest, Parses) {
  const auto parsed = socks::ParseDestinationPort(GetParam().text);
  EXPECT_EQ(parsed.err.Text(), GetParam().error);
  EXPECT_EQ(parsed.value, GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(Socks, DestinationPortTest,
                         ::testing::Values(PortCase{"Http", "80", 80, ""}, PortCase{"Highest", "65535", 65535, ""},
                                           PortCase{"Signed", "+443", 443, ""},
                                           PortCase{"Zero", "0", 0, "proxy: port number out of range: 0"},
                                           PortCase{"TooHigh", "65536", 0, "proxy: port number out of range: 65536"},
                                           PortCase{"Negative", "-1", 0, "proxy: port number out of range: -1"},
                                           PortCase{"Name", "http", 0, "proxy: failed to parse port number: http"},
                                           PortCase{"Empty", "", 0, "proxy: failed to parse port number: "},
                                           PortCase{"Huge", "99999999999999999999", 0,
                                                    "proxy: failed to parse port number: 99999999999999999999"}),
                         CaseName());

// `request` is empty when `error` is set: a destination that cannot be encoded yields no partial
// message.
struct ConnectCase {
  const char* name;
  std::string host;
  std::uint16_t port;
  Bytes request;
  std::string error;
};

class ConnectRequestTest : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(ConnectRequestTest, Encodes) {
  const ConnectCase& c = GetParam();
  const auto request = socks::ConnectRequest(c.host, c.port);
  EXPECT_EQ(request.err.Text(), c.error);
  EXPECT_EQ(request.value, c.request);
}

INSTANTIATE_TEST_SUITE_P(
    Socks, ConnectRequestTest,
    ::testing::Values(ConnectCase{"IPv4", "10.0.0.1", 80, Hex("05 01 00 01 0A 00 00 01 00 50"), ""},
                      ConnectCase{"IPv4MappedIPv6", "::ffff:10.0.0.1", 80, Hex("05 01 00 01 0A 00 00 01 00 50"), ""},
                      ConnectCase{"IPv6", "2001:db8::1", 443,
                                  Hex("05 01 00 04 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 01 01 BB"), ""},
                      ConnectCase{"Name", "example.com", 443, ConnectToName("example.com", "01 BB"), ""},
                      ConnectCase{"Name255", std::string(255, 'a'), 80, ConnectToName(std::string(255, 'a'), "00 50"),
                                  ""},
                      ConnectCase{"Name300",
                                  std::string(300, 'a'),
                                  80,
                                  {},
                                  "proxy: destination host name too long: " + std::string(300, 'a')}),
    CaseName());

// The upstream proxy as a script; the client under test asks for `addr`.
struct ClientCase {
  const char* name;
  std::string user;
  std::string password;
  std::string addr;
  std::vector<Step> script;
  std::string error;  // "%addr%" stands for addr
  Bytes tunnel;       // octets the proxy sends right after its reply, read after success
  // Has to be well below the ten seconds Run allows by default, so that a client that waits in
  // vain reports its own timeout before the fixture gives up.
  std::chrono::milliseconds timeout = 5000ms;
};

const char* kTarget = "10.0.0.1:80";
const Bytes kConnect = Hex("05 01 00 01 0A 00 00 01 00 50");
const Bytes kGranted = Hex("05 00 00 01 7F 00 00 01 04 38");

std::string WithAddr(std::string text, const std::string& addr) {
  // Replaces each occurrence; 6 is the length of the placeholder. The search starts from the front
  // every time, so an `addr` that contained the placeholder would keep the loop going for ever.
  for (std::size_t at; (at = text.find("%addr%")) != std::string::npos;) text.replace(at, 6, addr);
  return text;
}

// Each script alternates what the client must send with what the proxy answers. Where a script
// ends early, the peer shuts down its sending side, which is how the cases for a proxy that leaves
// or a reply that is cut short produce their `EOF`.
class ClientHandshakeTest : public ::testing::TestWithParam<ClientCase> {};

TEST_P(ClientHandshakeTest, Runs) {
  const ClientCase& c = GetParam();
  Loopback pair;
  socks::ClientConn client = socks::NewClientConn(*pair.local, "tcp", c.timeout, c.user, c.password, c.addr);
  Error err;
  Bytes tunnel(c.tunnel.size());
  auto local = [&]() -> asio::awaitable<void> {
    err = co_await client.Handshake();
    if (!err && !tunnel.empty()) (void)co_await net::ReadFull(*pair.local, tunnel);
  };
  const Transcript transcript = pair.Run(local(), c.script);

  EXPECT_EQ(err.Text(), WithAddr(c.error, c.addr));
  EXPECT_EQ(transcript.received, Loopback::Expected(c.script));
  EXPECT_TRUE(transcript.trailing.empty()) << "unexpected octets after the exchange";
  EXPECT_EQ(tunnel, c.tunnel);
}

INSTANTIATE_TEST_SUITE_P(
    Socks, ClientHandshakeTest,
    ::testing::Values(
        ClientCase{"NoCredentials",
                   "",
                   "",
                   kTarget,
                   {Expect(Hex("05 01 00")), Send(Hex("05 00")), Expect(kConnect), Send(kGranted)},
                   ""},
        ClientCase{"UserPass",
                   "user",
                   "pass",
                   kTarget,
                   {Expect(Hex("05 02 00 02")), Send(Hex("05 02")),
                    Expect(Concat({Hex("01 04"), Octets("user"), Hex("04"), Octets("pass")})), Send(Hex("01 00")),
                    Expect(kConnect), Send(kGranted)},
                   ""},
        ClientCase{"ProxyWaivesAuthentication",
                   "user",
                   "pass",
                   kTarget,
                   {Expect(Hex("05 02 00 02")), Send(Hex("05 00")), Expect(kConnect), Send(kGranted)},
                   ""},
        ClientCase{"EmptyUserButProxyAsks",
                   "",
                   "",
                   kTarget,
                   {Expect(Hex("05 01 00")), Send(Hex("05 02")), Expect(Hex("01 00 00")), Send(Hex("01 00")),
                    Expect(kConnect), Send(kGranted)},
                   ""},
        ClientCase{"UserOf256OctetsOffersNoAuthOnly",
                   std::string(256, 'u'),
                   "p",
                   kTarget,
                   {Expect(Hex("05 01 00")), Send(Hex("05 00")), Expect(kConnect), Send(kGranted)},
                   ""},
        ClientCase{"UserOf256OctetsButProxyAsks",
                   std::string(256, 'u'),
                   "p",
                   kTarget,
                   {Expect(Hex("05 01 00")), Send(Hex("05 02"))},
                   "proxy: user name or password too long for SOCKS5 proxy at %addr%"},
        ClientCase{"NameTarget",
                   "",
                   "",
                   "example.com:443",
                   {Expect(Hex("05 01 00")), Send(Hex("05 00")), Expect(ConnectToName("example.com", "01 BB")),
                    Send(kGranted)},
                   ""},
        ClientCase{"CredentialsRejected",
                   "user",
                   "bad",
                   kTarget,
                   {Expect(Hex("05 02 00 02")), Send(Hex("05 02")),
                    Expect(Concat({Hex("01 04"), Octets("user"), Hex("03"), Octets("bad")})), Send(Hex("01 01"))},
                   "proxy: SOCKS5 proxy at %addr% rejected username/password"},
        ClientCase{"UnexpectedVersion",
                   "",
                   "",
                   kTarget,
                   {Expect(Hex("05 01 00")), Send(Hex("04 00"))},
                   "proxy: SOCKS5 proxy at %addr% has unexpected version 4"},
        ClientCase{"NoAcceptableMethod",
                   "",
                   "",
                   kTarget,
                   {Expect(Hex("05 01 00")), Send(Hex("05 FF"))},
                   "proxy: SOCKS5 proxy at %addr% requires authentication"},
        ClientCase{
            "ConnectionRefused",
            "",
            "",
            kTarget,
            {Expect(Hex("05 01 00")), Send(Hex("05 00")), Expect(kConnect), Send(Hex("05 05 00 01 00 00 00 00 00 00"))},
            "proxy: SOCKS5 proxy at %addr% failed to connect: connection refused"},
        ClientCase{
            "ReplyCodeBeyondTheTable",
            "",
            "",
            kTarget,
            {Expect(Hex("05 01 00")), Send(Hex("05 00")), Expect(kConnect), Send(Hex("05 2A 00 01 00 00 00 00 00 00"))},
            "proxy: SOCKS5 proxy at %addr% failed to connect: unknown error"},
        ClientCase{"BoundNameIsSkipped",
                   "",
                   "",
                   kTarget,
                   {Expect(Hex("05 01 00")), Send(Hex("05 00")), Expect(kConnect),
                    Send(Concat({Hex("05 00 00 03 04"), Octets("abcd"), Hex("00 50"), Octets("tunnel")}))},
                   "",
                   Octets("tunnel")},
        ClientCase{
            "BoundIPv6IsSkipped",
            "",
            "",
            kTarget,
            {Expect(Hex("05 01 00")), Send(Hex("05 00")), Expect(kConnect),
             Send(Concat({Hex("05 00 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 50"), Octets("data")}))},
            "",
            Octets("data")},
        ClientCase{
            "BoundNameOfOneOctet",
            "",
            "",
            kTarget,
            {Expect(Hex("05 01 00")), Send(Hex("05 00")), Expect(kConnect), Send(Hex("05 00 00 03 01 61 00 50"))},
            "proxy: got bound name of 1 octets from SOCKS5 proxy at %addr%"},
        ClientCase{"BoundNameOfNoOctets",
                   "",
                   "",
                   kTarget,
                   {Expect(Hex("05 01 00")), Send(Hex("05 00")), Expect(kConnect), Send(Hex("05 00 00 03 00 00 50"))},
                   "proxy: got bound name of 0 octets from SOCKS5 proxy at %addr%"},
        ClientCase{"UnknownBoundAddressType",
                   "",
                   "",
                   kTarget,
                   {Expect(Hex("05 01 00")), Send(Hex("05 00")), Expect(kConnect), Send(Hex("05 00 00 05 00 00"))},
                   "proxy: got unknown address type 5 from SOCKS5 proxy at %addr%"},
        ClientCase{"ReplyCutInTheAddress",
                   "",
                   "",
                   kTarget,
                   {Expect(Hex("05 01 00")), Send(Hex("05 00")), Expect(kConnect), Send(Hex("05 00 00 01 7F 00"))},
                   "proxy: failed to read address from SOCKS5 proxy at %addr%: EOF"},
        ClientCase{
            "ReplyCutBeforeThePort",
            "",
            "",
            kTarget,
            {Expect(Hex("05 01 00")), Send(Hex("05 00")), Expect(kConnect), Send(Hex("05 00 00 01 7F 00 00 01 04"))},
            "proxy: failed to read port from SOCKS5 proxy at %addr%: EOF"},
        ClientCase{"ReplyCutInTheNameLength",
                   "",
                   "",
                   kTarget,
                   {Expect(Hex("05 01 00")), Send(Hex("05 00")), Expect(kConnect), Send(Hex("05 00 00 03"))},
                   "proxy: failed to read domain length from SOCKS5 proxy at %addr%: EOF"},
        ClientCase{"ProxyLeavesAfterGreeting",
                   "",
                   "",
                   kTarget,
                   {Expect(Hex("05 01 00"))},
                   "proxy: failed to read greeting from SOCKS5 proxy at %addr%: EOF"},
        ClientCase{"ProxyLeavesAfterRequest",
                   "",
                   "",
                   kTarget,
                   {Expect(Hex("05 01 00")), Send(Hex("05 00")), Expect(kConnect)},
                   "proxy: failed to read connect reply from SOCKS5 proxy at %addr%: EOF"},
        ClientCase{"ProxyLeavesAfterCredentials",
                   "u",
                   "p",
                   kTarget,
                   {Expect(Hex("05 02 00 02")), Send(Hex("05 02")), Expect(Hex("01 01 75 01 70"))},
                   "proxy: failed to read authentication reply from SOCKS5 proxy at %addr%: EOF"},
        ClientCase{"SilentProxyTimesOut",
                   "",
                   "",
                   kTarget,
                   {Expect(Hex("05 01 00")), Pause(600ms)},
                   "proxy: failed to read greeting from SOCKS5 proxy at %addr%: i/o timeout",
                   {},
                   150ms},
        ClientCase{"NameTooLongAfterGreeting",
                   "",
                   "",
                   std::string(300, 'a') + ":80",
                   {Expect(Hex("05 01 00")), Send(Hex("05 00"))},
                   "proxy: destination host name too long: " + std::string(300, 'a')},
        ClientCase{"PortZeroBeforeAnything", "", "", "10.0.0.1:0", {}, "proxy: port number out of range: 0"},
        ClientCase{"PortTooHighBeforeAnything", "", "", "10.0.0.1:65536", {}, "proxy: port number out of range: 65536"},
        ClientCase{"AddressWithoutPort", "", "", "10.0.0.1", {}, "address 10.0.0.1: missing port in address"}),
    CaseName());

}  // namespace
}  // namespace qor::testing
