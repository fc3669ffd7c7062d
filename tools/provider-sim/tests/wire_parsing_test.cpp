// The upstream's message parsers: request heads, targets and Basic credentials.

#include <gtest/gtest.h>

#include "crypto_text.h"
#include "upstream/basic_auth.h"
#include "upstream/http_head.h"
#include "upstream/target_address.h"

namespace provsim {
namespace {

// Checks the upstream's parsers as plain functions on literal text, with no socket involved. The
// head and address parsers return a value together with an err that tests true on failure, while
// the Basic credential parser returns an empty result instead. Together the cases follow what a
// proxy request needs: its head, the target named in it, the rewritten head to pass on, and the
// login.
TEST(HttpHead, ParsesRequestLineAndFields) {
  auto head =
      ParseHttpHead("CONNECT ip.sim:443 HTTP/1.1\r\nHost: ip.sim:443\r\nproxy-authorization:  Basic eA== \r\n\r\n");
  ASSERT_FALSE(head.err) << head.err.Text();
  EXPECT_EQ(head.value.method, "CONNECT");
  EXPECT_EQ(head.value.target, "ip.sim:443");
  // Field names match without regard to case, and the spaces around the value are dropped.
  EXPECT_EQ(head.value.Header("Proxy-Authorization"), "Basic eA==");
  EXPECT_FALSE(head.value.Header("Connection"));
  EXPECT_TRUE(head.value.KeepsAlive());
}

TEST(HttpHead, RejectsMalformedHeads) {
  // In order: no version, an unsupported version, two spaces after the method, a field without a
  // colon, and a head whose closing blank line is missing.
  for (const char* text : {"GET /\r\n\r\n", "GET / HTTP/2\r\n\r\n", "GET  / HTTP/1.1\r\n\r\n",
                           "GET / HTTP/1.1\r\nno colon here\r\n\r\n", "GET / HTTP/1.1\r\n"}) {
    EXPECT_TRUE(ParseHttpHead(text).err) << text;
  }
}

TEST(HttpHead, KeepAliveFollowsVersionAndConnectionField) {
  // Version 1.1 keeps the connection unless told to close, 1.0 closes it unless told to keep it;
  // Close with a capital still counts.
  EXPECT_FALSE(ParseHttpHead("GET / HTTP/1.1\r\nConnection: Close\r\n\r\n").value.KeepsAlive());
  EXPECT_FALSE(ParseHttpHead("GET / HTTP/1.0\r\n\r\n").value.KeepsAlive());
  EXPECT_TRUE(ParseHttpHead("GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n").value.KeepsAlive());
}

TEST(HttpHead, RewriteReplacesTargetAndDropsProxyFields) {
  auto head = ParseHttpHead(
      "GET http://h/x HTTP/1.1\r\nHost: h\r\nProxy-Authorization: Basic eA==\r\n"
      "proxy-connection: keep-alive\r\nAccept: */*\r\n\r\n");
  ASSERT_FALSE(head.err);
  // Dropping ignores case too, as proxy-connection shows, while the remaining fields keep their
  // order and spelling.
  EXPECT_EQ(RewriteHttpHead(head.value, "/x", {"Proxy-Authorization", "Proxy-Connection"}),
            "GET /x HTTP/1.1\r\nHost: h\r\nAccept: */*\r\n\r\n");
}

struct UriCase {
  const char* name;
  std::string uri;
  std::string target;
  std::string origin_form;
};

// Test names already say which case ran; print just that.
void PrintTo(const UriCase& test_case, std::ostream* out) { *out << test_case.name; }

class AbsoluteUri : public ::testing::TestWithParam<UriCase> {};

TEST_P(AbsoluteUri, SplitsIntoTargetAndOriginForm) {
  auto parsed = ParseAbsoluteHttpUri(GetParam().uri);
  ASSERT_FALSE(parsed.err) << parsed.err.Text();
  EXPECT_EQ(parsed.value.target.ToString(), GetParam().target);
  EXPECT_EQ(parsed.value.origin_form, GetParam().origin_form);
}

// A missing port becomes 80 and the scheme may be in upper case. A URI without a path gets /, also
// in front of a bare query, so h?x=1 gives /?x=1.
INSTANTIATE_TEST_SUITE_P(Uris, AbsoluteUri,
                         ::testing::Values(UriCase{"DefaultPort", "http://ip.sim/", "ip.sim:80", "/"},
                                           UriCase{"NoPath", "http://ip.sim", "ip.sim:80", "/"},
                                           UriCase{"PortAndQuery", "HTTP://127.0.0.1:8080/a/b?c=d", "127.0.0.1:8080",
                                                   "/a/b?c=d"},
                                           UriCase{"QueryWithoutPath", "http://h?x=1", "h:80", "/?x=1"},
                                           UriCase{"UserInfoDropped", "http://u:p@h:81/", "h:81", "/"},
                                           UriCase{"Ipv6", "http://[::1]:8080/x", "[::1]:8080", "/x"}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(TargetAddress, RejectsBadTargets) {
  for (const char* text : {"https://h/", "/relative", "http://h:0/", "http://h:65536/", "http://:80/"}) {
    EXPECT_TRUE(ParseAbsoluteHttpUri(text).err) << text;
  }
  // Here the port is required and has no default. An IPv6 address needs brackets, since in ::1:80
  // the last colon could belong to the address or the port.
  for (const char* text : {"host", "host:", "host:x", ":80", "[::1]", "::1:80", "host:70000"}) {
    EXPECT_TRUE(ParseHostPort(text).err) << text;
  }
  // The host is stored without brackets; ToString() puts them back, as the Ipv6 case above shows.
  EXPECT_EQ(ParseHostPort("[::1]:443").value.host, "::1");
}

TEST(BasicAuthorization, DecodesUserAndPasswordAtTheFirstColon) {
  // Splitting at the first colon lets a password contain colons but not a user name, so pa:ss
  // stays whole. The scheme word is accepted in lower case.
  auto credentials = ParseBasicAuthorization("basic " + Base64Encode("u-zone-qor:pa:ss"));
  ASSERT_TRUE(credentials);
  EXPECT_EQ(credentials->username, "u-zone-qor");
  EXPECT_EQ(credentials->password, "pa:ss");
  // The core sends an empty value when it has no name or password.
  const std::vector<std::string> bad_values{"Basic ", "Bearer eA==", "Basic !!!!", "Basic " + Base64Encode("nocolon")};
  // In order: nothing after the scheme, another scheme, text that isn't Base64, and valid Base64
  // without a colon.
  for (const std::string& bad : bad_values) {
    EXPECT_FALSE(ParseBasicAuthorization(bad)) << bad;
  }
}

}  // namespace
}  // namespace provsim
