// The SOCKS5 server handshake against a scripted client over loopback.
#include <gtest/gtest.h>

#include "case_name.h"
#include "fake_validator.h"
#include "loopback_fixture.h"
#include "protocol/socks/server_conn.h"

namespace qor::testing {
namespace {

using namespace std::chrono_literals;

const Bytes kSuccess = Hex("05 00 00 01 00 00 00 00 00 00");
// Expected for bind, associate and the unknown command 7 alike; the second octet, 09, tells a
// refused command from a request that could not be parsed.
const Bytes kRefusedCommand = Hex("05 09 00 01 00 00 00 00 00 00");
// Expected when a request arrives but does not parse, as with a version octet of 04 or only 6 of
// the 10 octets needed.
const Bytes kGeneralFailure = Hex("05 01 00 01 00 00 00 00 00 00");
const Bytes kConnectIPv4 = Hex("05 01 00 01 0A 00 00 01 00 50");

// Rows are filled by position and may stop early: fields left out are empty, and timeout falls
// back to 5000ms. A field inserted in the middle would shift the values that follow it in the
// rows.
struct HandshakeCase {
  const char* name;
  // When this holds the greeting, the script must not send it again and starts with the server's
  // choice of method.
  Bytes header;  // greeting already read by the caller
  bool admitIp;
  bool admitUserPass;
  std::vector<Step> script;
  std::string error;  // "%remote%" stands for the client's ip:port
  std::string target;
  inteface::Auth clientAuth;  // UserIP left empty: the client's IP
  // Left empty, it requires that the validator was not asked about credentials, which is how the
  // rows refused by IP prove the order of the checks.
  std::vector<std::pair<std::string, std::string>> credentialsAsked;
  std::chrono::milliseconds timeout = 5000ms;
};

// Replaces the first placeholder only; 8 is its length. Text without one comes back unchanged, as
// the empty error of a successful row does.
std::string WithRemote(std::string text, const std::string& remote) {
  const std::size_t at = text.find("%remote%");
  if (at != std::string::npos) text.replace(at, 8, remote);
  return text;
}

class ServerHandshakeTest : public ::testing::TestWithParam<HandshakeCase> {};

TEST_P(ServerHandshakeTest, Runs) {
  const HandshakeCase& c = GetParam();
  Loopback pair;
  FakeValidator validator(c.admitIp, c.admitUserPass);
  socks::ServerConn server = socks::NewServerConn(*pair.local, c.timeout, validator, c.header);
  // The table is built before this connection exists, so the address can only be put into the
  // expected error here.
  const std::string remote = pair.local->RemoteAddress();

  Error err;
  // The coroutine reaches err and server through the closure object, so the lambda needs a name
  // that outlives the run; a temporary would be gone once the coroutine resumed. The result goes
  // out through err because the awaitable itself returns void.
  auto local = [&]() -> asio::awaitable<void> { err = co_await server.Handshake(); };
  const Transcript transcript = pair.Run(local(), c.script);

  EXPECT_EQ(err.Text(), WithRemote(c.error, remote));
  EXPECT_EQ(transcript.received, Loopback::Expected(c.script));
  EXPECT_TRUE(transcript.trailing.empty()) << "unexpected octets after the exchange";
  EXPECT_EQ(validator.credentials, c.credentialsAsked);
  // Passes when no IP was asked about, so it checks which address the validator saw and not that
  // it was consulted.
  for (const std::string& ip : validator.ips) EXPECT_EQ(ip, "127.0.0.1");
  if (err) return;
  EXPECT_EQ(server.Target(), c.target);
  EXPECT_EQ(server.ClientAuth().Account, c.clientAuth.Account);
  EXPECT_EQ(server.ClientAuth().Password, c.clientAuth.Password);
  EXPECT_EQ(server.ClientAuth().UserIP, "127.0.0.1");
}

INSTANTIATE_TEST_SUITE_P(
    Socks, ServerHandshakeTest,
    ::testing::Values(
        HandshakeCase{"NoAuthAdmittedByIp",
                      {},
                      true,
                      false,
                      {Send(Hex("05 01 00")), Expect(Hex("05 00")), Send(kConnectIPv4), Expect(kSuccess)},
                      "",
                      "10.0.0.1:80",
                      {}},
        HandshakeCase{"GreetingAlreadyRead",
                      Hex("05 01 00"),
                      true,
                      false,
                      {Expect(Hex("05 00")), Send(ConnectToName("example.com", "01 BB")), Expect(kSuccess)},
                      "",
                      "example.com:443",
                      {}},
        HandshakeCase{
            "IPv6Target",
            Hex("05 01 00"),
            true,
            false,
            {Expect(Hex("05 00")), Send(Hex("05 01 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 50")),
             Expect(kSuccess)},
            "",
            "[::1]:80",
            {}},
        HandshakeCase{"BothOfferedAdmittedByIp",
                      {},
                      true,
                      true,
                      {Send(Hex("05 02 00 02")), Expect(Hex("05 00")), Send(kConnectIPv4), Expect(kSuccess)},
                      "",
                      "10.0.0.1:80",
                      {}},
        HandshakeCase{"RefusedByIpThoughUserPassOffered",
                      {},
                      false,
                      true,
                      {Send(Hex("05 02 00 02")), Expect(Hex("05 FF"))},
                      "new methods request fail,ERR: ",
                      "",
                      {}},
        HandshakeCase{"UserPassRefusedByIpBeforeCredentials",
                      {},
                      false,
                      true,
                      {Send(Hex("05 01 02")), Expect(Hex("05 FF"))},
                      "new methods request fail,ERR: ",
                      "",
                      {}},
        HandshakeCase{"UserPassAccepted",
                      {},
                      true,
                      true,
                      {Send(Hex("05 01 02")), Expect(Hex("05 02")),
                       Send(Concat({Hex("01 03"), Octets("abc"), Hex("03"), Octets("xyz")})), Expect(Hex("01 00")),
                       Send(kConnectIPv4), Expect(kSuccess)},
                      "",
                      "10.0.0.1:80",
                      {"abc", "xyz", ""},
                      {{"abc", "xyz"}}},
        HandshakeCase{"UserPassRefused",
                      {},
                      true,
                      false,
                      {Send(Hex("05 01 02")), Expect(Hex("05 02")),
                       Send(Concat({Hex("01 03"), Octets("abc"), Hex("03"), Octets("xyz")})), Expect(Hex("01 01"))},
                      "auth fail from %remote%",
                      "",
                      {},
                      {{"abc", "xyz"}}},
        HandshakeCase{"CredentialsTooShort",
                      {},
                      true,
                      true,
                      {Send(Hex("05 01 02")), Expect(Hex("05 02")), Send(Hex("01 05 61")), Expect(Hex("01 01"))},
                      "read auth info fail,ERR: auth info data length error n=3 need=8",
                      "",
                      {}},
        HandshakeCase{"NoAcceptableMethod",
                      {},
                      true,
                      true,
                      {Send(Hex("05 01 01")), Expect(Hex("05 FF"))},
                      "none method found : Method_USER_PASS",
                      "",
                      {}},
        HandshakeCase{"GreetingOfVersion4",
                      {},
                      true,
                      true,
                      {Send(Hex("04 01 00")), Expect(Hex("05 FF"))},
                      "new methods request fail,ERR: socks version not supported",
                      "",
                      {}},
        HandshakeCase{"GreetingOneOctetShort",
                      {},
                      true,
                      true,
                      {Send(Hex("05 02 00")), Expect(Hex("05 FF"))},
                      "new methods request fail,ERR: socks methods data length error  n=3  buf=4",
                      "",
                      {}},
        HandshakeCase{"Bind",
                      Hex("05 01 00"),
                      true,
                      false,
                      {Expect(Hex("05 00")), Send(Hex("05 02 00 01 0A 00 00 01 00 50")), Expect(kRefusedCommand)},
                      "cmd bind not supported, form: %remote%",
                      "",
                      {}},
        HandshakeCase{"UdpAssociate",
                      Hex("05 01 00"),
                      true,
                      false,
                      {Expect(Hex("05 00")), Send(Hex("05 03 00 01 00 00 00 00 00 00")), Expect(kRefusedCommand)},
                      "cmd associate not supported, form: %remote%",
                      "",
                      {}},
        HandshakeCase{"UnknownCommand",
                      Hex("05 01 00"),
                      true,
                      false,
                      {Expect(Hex("05 00")), Send(Hex("05 07 00 01 0A 00 00 01 00 50")), Expect(kRefusedCommand)},
                      "cmd 7 not supported, form: %remote%",
                      "",
                      {}},
        HandshakeCase{"RequestOfVersion4",
                      Hex("05 01 00"),
                      true,
                      false,
                      {Expect(Hex("05 00")), Send(Hex("04 01 00 01 0A 00 00 01 00 50")), Expect(kGeneralFailure)},
                      "read request data fail,ERR: sosck version supported",
                      "",
                      {}},
        HandshakeCase{"RequestTooShort",
                      Hex("05 01 00"),
                      true,
                      false,
                      {Expect(Hex("05 00")), Send(Hex("05 01 00 01 0A 00")), Expect(kGeneralFailure)},
                      "read request data fail,ERR: socks request data length error n=6 need=10",
                      "",
                      {}},
        HandshakeCase{"ClientLeavesBeforeRequest",
                      Hex("05 01 00"),
                      true,
                      false,
                      {Expect(Hex("05 00"))},
                      "read request data fail,ERR: read req data fail,ERR: EOF",
                      "",
                      {}},
        HandshakeCase{"SilentClientTimesOutOnGreeting",
                      {},
                      true,
                      false,
                      {Pause(600ms), Expect(Hex("05 FF"))},
                      "new methods request fail,ERR: i/o timeout",
                      "",
                      {},
                      {},
                      150ms},
        HandshakeCase{"SilentClientTimesOutOnRequest",
                      Hex("05 01 00"),
                      true,
                      false,
                      {Expect(Hex("05 00")), Pause(600ms)},
                      "read request data fail,ERR: read req data fail,ERR: i/o timeout",
                      "",
                      {},
                      {},
                      150ms}),
    CaseName());

}  // namespace
}  // namespace qor::testing
