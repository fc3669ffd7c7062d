// The SOCKS5 server's message parsers and its reply encoding, octets in and out.
#include <gtest/gtest.h>

#include "case_name.h"
#include "loopback_fixture.h"
#include "protocol/socks/methods_request.h"
#include "protocol/socks/reply.h"
#include "protocol/socks/request.h"
#include "protocol/socks/user_pass.h"

namespace qor::testing {
namespace {

// Both octet fields are hex text that the test decodes; methods is compared only in rows whose
// error is empty.
struct GreetingCase {
  const char* name;
  const char* greeting;
  const char* error;  // empty: parses
  const char* methods;
};

class GreetingTest : public ::testing::TestWithParam<GreetingCase> {};

TEST_P(GreetingTest, Parses) {
  const GreetingCase& c = GetParam();
  const Bytes greeting = Hex(c.greeting);
  const auto parsed = socks::ParseMethodsRequest(greeting);
  EXPECT_EQ(parsed.err.Text(), c.error);
  if (parsed.err) return;
  EXPECT_EQ(Bytes(parsed.value.Methods().begin(), parsed.value.Methods().end()), Hex(c.methods));
  EXPECT_EQ(parsed.value.MethodsCount(), Hex(c.methods).size());
  // The parsed value must keep the whole greeting, version and count octets included, not just the
  // method list.
  EXPECT_EQ(parsed.value.bytes, greeting);
}

INSTANTIATE_TEST_SUITE_P(
    Socks, GreetingTest,
    ::testing::Values(GreetingCase{"NoAuth", "05 01 00", "", "00"},
                      GreetingCase{"TwoMethods", "05 02 00 02", "", "00 02"},
                      GreetingCase{"NoMethods", "05 00", "", ""},
                      GreetingCase{"WrongVersion", "04 01 00", "socks version not supported", ""},
                      GreetingCase{"OneOctetShort", "05 02 00", "socks methods data length error  n=3  buf=4", ""},
                      GreetingCase{"OneOctetLong", "05 01 00 02", "socks methods data length error  n=4  buf=3", ""},
                      // NMETHODS counts as a whole number: 255 methods need 257 octets, not 1.
                      GreetingCase{"CountNotWrapped", "05 FF 00", "socks methods data length error  n=3  buf=257", ""},
                      GreetingCase{"VersionOnly", "05", "socks methods data length error  n=1  buf=2", ""},
                      GreetingCase{"Empty", "", "socks methods data length error  n=0  buf=2", ""}),
    CaseName());

// A plain TEST, so it runs once and takes no GreetingCase. Method 0x01 is the one asked for that
// the greeting does not list.
TEST(GreetingTest, SelectFindsOfferedMethodsOnly) {
  const Bytes greeting = Hex("05 02 00 02");
  const auto parsed = socks::ParseMethodsRequest(greeting);
  ASSERT_FALSE(parsed.err);
  EXPECT_TRUE(parsed.value.Select(socks::Method_NO_AUTH));
  EXPECT_TRUE(parsed.value.Select(socks::Method_USER_PASS));
  EXPECT_FALSE(parsed.value.Select(0x01));
}

// User and password are compared in failing rows too, so a rejected message must leave both empty.
struct UserPassCase {
  const char* name;
  Bytes message;
  const char* error;
  std::string user;
  std::string password;
};

// Both lengths must stay within 255: the casts would wrap a larger one while the body still got
// the full number of letters. Credentials(254, 3) gives 2 + 254 + 1 + 3 = 260 octets.
Bytes Credentials(std::size_t userLength, std::size_t passwordLength) {
  Bytes out{0x01, static_cast<std::uint8_t>(userLength)};
  out.insert(out.end(), userLength, 'u');
  out.push_back(static_cast<std::uint8_t>(passwordLength));
  out.insert(out.end(), passwordLength, 'p');
  return out;
}

class UserPassTest : public ::testing::TestWithParam<UserPassCase> {};

TEST_P(UserPassTest, Parses) {
  const UserPassCase& c = GetParam();
  const auto parsed = socks::ParseUserPass(c.message);
  EXPECT_EQ(parsed.err.Text(), c.error);
  EXPECT_EQ(parsed.value.user, c.user);
  EXPECT_EQ(parsed.value.password, c.password);
}

INSTANTIATE_TEST_SUITE_P(
    Socks, UserPassTest,
    ::testing::Values(
        UserPassCase{"ThreeAndThree", Hex("01 03 61 62 63 03 78 79 7A"), "", "abc", "xyz"},
        UserPassCase{"EmptyPassword", Hex("01 01 61 00"), "", "a", ""},
        UserPassCase{"EmptyUser", Hex("01 00 00"), "", "", ""},
        // The password runs to the end of what was read; its length octet is not consulted.
        UserPassCase{"PasswordLengthIgnored", Hex("01 01 61 09 78 79"), "", "a", "xy"},
        UserPassCase{"VersionIgnored", Hex("05 01 61 01 78"), "", "a", "x"},
        UserPassCase{"UserLength254", Credentials(254, 3), "", std::string(254, 'u'), "ppp"},
        UserPassCase{"UserLength255", Credentials(255, 0), "", std::string(255, 'u'), ""},
        UserPassCase{"OneOctet", Hex("01"), "auth info data length error n=1 need=3", "", ""},
        UserPassCase{"Empty", Hex(""), "auth info data length error n=0 need=3", "", ""},
        UserPassCase{"UserRunsPastTheEnd", Hex("01 05 61 62"), "auth info data length error n=4 need=8", "", ""},
        UserPassCase{"NoPasswordLength", Hex("01 02 61 62"), "auth info data length error n=4 need=5", "", ""},
        UserPassCase{"UserLength255Short", Hex("01 FF 61"), "auth info data length error n=3 need=258", "", ""}),
    CaseName());

// In rows with an error, cmd, host and addr are fillers: the test returns before comparing them.
struct RequestCase {
  const char* name;
  Bytes request;
  const char* error;
  std::uint8_t cmd;
  std::string host;
  std::string addr;
};

class RequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestTest, Parses) {
  const RequestCase& c = GetParam();
  const auto parsed = socks::ParseRequest(c.request);
  EXPECT_EQ(parsed.err.Text(), c.error);
  if (parsed.err) return;
  EXPECT_EQ(parsed.value.CMD(), c.cmd);
  EXPECT_EQ(parsed.value.host, c.host);
  // Addr adds the brackets that host lacks for IPv6: host ::1 with port 80 gives [::1]:80.
  EXPECT_EQ(parsed.value.Addr(), c.addr);
  EXPECT_EQ(parsed.value.rawBytes, c.request);
}

INSTANTIATE_TEST_SUITE_P(
    Socks, RequestTest,
    ::testing::Values(
        RequestCase{"ConnectIPv4", Hex("05 01 00 01 0A 00 00 01 00 50"), "", 1, "10.0.0.1", "10.0.0.1:80"},
        RequestCase{"ConnectDomain", ConnectToName("example.com", "01 BB"), "", 1, "example.com", "example.com:443"},
        RequestCase{"ConnectIPv6Loopback",
                    Hex("05 01 00 04 00 00 00 00 00 00 00 00 00 00 00 00 "
                        "00 00 00 01 00 50"),
                    "", 1, "::1", "[::1]:80"},
        RequestCase{"Bind", Hex("05 02 00 01 0A 00 00 01 00 50"), "", 2, "10.0.0.1", "10.0.0.1:80"},
        RequestCase{"UdpAssociate", Hex("05 03 00 01 00 00 00 00 00 00"), "", 3, "0.0.0.0", "0.0.0.0:0"},
        // The name runs up to the port; its length octet is not consulted.
        RequestCase{"DomainLengthIgnored", Hex("05 01 00 03 01 61 62 63 00 16"), "", 1, "abc", "abc:22"},
        // The port is always the last two octets read.
        RequestCase{"IPv4WithTrailingOctets", Hex("05 01 00 01 0A 00 00 01 00 50 00 51"), "", 1, "10.0.0.1",
                    "10.0.0.1:81"},
        RequestCase{"UnknownAddressType", Hex("05 01 00 07 1F 90"), "", 1, "", ":8080"},
        RequestCase{"WrongVersion", Hex("04 01 00 01 0A 00 00 01 00 50"), "sosck version supported", 0, "", ""},
        RequestCase{"HeaderOnly", Hex("05 01 00"), "socks request data length error n=3 need=4", 0, "", ""},
        RequestCase{"Empty", Hex(""), "socks request data length error n=0 need=4", 0, "", ""},
        RequestCase{"IPv4Short", Hex("05 01 00 01 0A 00 00 01 00"), "socks request data length error n=9 need=10", 0,
                    "", ""},
        RequestCase{"IPv6Short", Hex("05 01 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01"),
                    "socks request data length error n=20 need=22", 0, "", ""},
        RequestCase{"DomainWithLineBreak", ConnectToName("a.example\r\nX-Injected: 1", "00 50"),
                    "socks request domain name error", 0, "", ""},
        RequestCase{"DomainWithBlank", ConnectToName("a b", "00 50"), "socks request domain name error", 0, "", ""},
        RequestCase{"DomainWithoutName", Hex("05 01 00 03 00 00 50"), "socks request data length error n=7 need=8", 0,
                    "", ""},
        RequestCase{"UnknownTypeWithoutPort", Hex("05 01 00 07 1F"), "socks request data length error n=5 need=6", 0,
                    "", ""}),
    CaseName());

struct ReplyCase {
  const char* name;
  std::uint8_t rep;
  const char* addr;
  const char* octets;
};

class ReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyTest, Encodes) {
  const ReplyCase& c = GetParam();
  EXPECT_EQ(socks::EncodeReply(c.rep, c.addr), Hex(c.octets));
}

INSTANTIATE_TEST_SUITE_P(
    Socks, ReplyTest,
    ::testing::Values(ReplyCase{"Success", 0x00, "0.0.0.0:0", "05 00 00 01 00 00 00 00 00 00"},
                      ReplyCase{"Unknown", 0x09, "0.0.0.0:0", "05 09 00 01 00 00 00 00 00 00"},
                      ReplyCase{"IPv4", 0x00, "10.1.2.3:1080", "05 00 00 01 0A 01 02 03 04 38"},
                      ReplyCase{"IPv6", 0x00, "[2001:db8::1]:53",
                                "05 00 00 04 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 01 00 35"},
                      ReplyCase{"IPv4MappedIPv6", 0x00, "[::ffff:10.1.2.3]:80", "05 00 00 01 0A 01 02 03 00 50"},
                      ReplyCase{"PortNotANumber", 0x01, "10.1.2.3:http", "05 01 00 01 0A 01 02 03 00 00"},
                      ReplyCase{"HostName", 0x00, "example.com:80", "05 00 00 01 00 00 00 00 00 50"},
                      ReplyCase{"NoPort", 0x00, "10.1.2.3", "05 00 00 01 00 00 00 00 00 00"}),
    CaseName());

}  // namespace
}  // namespace qor::testing
