// The HTTP proxy request parser, the URL host reader and the plain-text error answer.
#include <gtest/gtest.h>

#include "case_name.h"
#include "fake_validator.h"
#include "loopback_fixture.h"
#include "protocol/httputil/http_error.h"
#include "protocol/httputil/http_request.h"
#include "protocol/httputil/new_http_request.h"
#include "protocol/httputil/url_host.h"
#include "util/net/io_error.h"

namespace qor::testing {
namespace {

// An empty `error` means the head parses. An empty `method` marks a head refused before the client
// is validated; its host and URL are then not compared.
struct RequestCase {
  const char* name;
  std::string head;
  std::string error;
  std::string method;
  std::string host;
  std::string url;
};

class HttpRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(HttpRequestTest, Parses) {
  const RequestCase& c = GetParam();
  FakeValidator admitAll(true, true);
  // The client's address goes in with its port, as a socket reports it. The checks on `UserIP` and
  // `ips` below expect the bare IP, so the parser has to take the port off before it asks the
  // validator.
  const auto parsed = httputil::ParseHTTPRequest(Octets(c.head), "127.0.0.1:5555", admitAll);
  EXPECT_EQ(parsed.err.Text(), c.error);
  EXPECT_FALSE(parsed.value.answer.has_value());
  // The raw head is handed back even when parsing fails, so this check stands before the early
  // return and holds for the refused heads too.
  EXPECT_EQ(parsed.value.HeadBuf, Octets(c.head));
  if (c.method.empty()) return;  // refused before validation
  // A case with an error can still get here: BadPortInUri fails on its URL after the client was
  // admitted, so its method, its URL and the validator call are compared while its host stays
  // empty.
  EXPECT_EQ(parsed.value.Method, c.method);
  EXPECT_EQ(parsed.value.Host, c.host);
  EXPECT_EQ(parsed.value.URL, c.url);
  EXPECT_FALSE(parsed.value.IsSNI);
  EXPECT_EQ(parsed.value.UserAuth.UserIP, "127.0.0.1");
  // Comparing the whole list also pins the count: one lookup per request, not one per header or
  // per retry.
  EXPECT_EQ(admitAll.ips, std::vector<std::string>{"127.0.0.1"});
}

INSTANTIATE_TEST_SUITE_P(
    Http, HttpRequestTest,
    ::testing::Values(
        RequestCase{"Connect", "CONNECT h.example:8443 HTTP/1.1\r\nHost: h.example:8443\r\n\r\n", "", "CONNECT",
                    "h.example:8443", ""},
        RequestCase{"LowerCaseConnectWithoutPort", "connect h.example HTTP/1.1\r\n\r\n", "", "CONNECT", "h.example:443",
                    ""},
        RequestCase{"ConnectBracketedIPv6", "CONNECT [2001:db8::1] HTTP/1.1\r\n\r\n", "", "CONNECT",
                    "[2001:db8::1]:443", ""},
        RequestCase{"ConnectBracketedIPv6WithPort", "CONNECT [2001:db8::1]:22 HTTP/1.1\r\n\r\n", "", "CONNECT",
                    "[2001:db8::1]:22", ""},
        RequestCase{"AbsoluteUri", "GET http://h.example/a HTTP/1.1\r\n\r\n", "", "GET", "h.example:80",
                    "http://h.example/a"},
        RequestCase{"AbsoluteUriWithUserAndPort", "POST http://u:p@h.example:8080/a?b=c HTTP/1.1\r\n\r\n", "", "POST",
                    "h.example:8080", "http://u:p@h.example:8080/a?b=c"},
        RequestCase{"AbsoluteUriIPv6", "GET http://[2001:db8::1]/ HTTP/1.1\r\n\r\n", "", "GET", "[2001:db8::1]:80",
                    "http://[2001:db8::1]/"},
        RequestCase{"OriginPathWithHostHeader", "GET /a HTTP/1.1\r\nHOST: h.example:81\r\n\r\n", "", "GET",
                    "h.example:81", "http://h.example:81/a"},
        RequestCase{"HostHeaderAnyCaseAndBlanks", "get /a HTTP/1.1\r\nUser-Agent: x:y\r\n  hOsT :  h.example  \r\n\r\n",
                    "", "GET", "h.example:80", "http://h.example/a"},
        RequestCase{"OriginPathWithoutHost", "GET /a HTTP/1.1\r\nAccept: */*\r\n\r\n", "", "GET", ":80", ""},
        RequestCase{"LineFeedsOnly", "GET http://h.example/ HTTP/1.1\nAccept: */*\n\n", "", "GET", "h.example:80",
                    "http://h.example/"},
        RequestCase{"TabsBetweenTokens", "GET\thttp://h.example/\tHTTP/1.1\r\n\r\n", "", "GET", "h.example:80",
                    "http://h.example/"},
        RequestCase{"NoLineFeed", "GET / HTTP/1.1", "http decoder data line err:GET / HTTP/1.", "", "", ""},
        RequestCase{"NoLineFeedLongHead", std::string(60, 'A'), "http decoder data line err:" + std::string(50, 'A'),
                    "", "", ""},
        RequestCase{"MethodOnly", "GET\r\n\r\n", "http decoder data err:GET\r\n\r", "", "", ""},
        RequestCase{"EmptyLine", "\n", "http decoder data err:", "", "", ""},
        RequestCase{"BadPortInUri", "GET http://h.example:port/ HTTP/1.1\r\n\r\n",
                    "parse \"http://h.example:port/\": invalid port \":port\" after host", "GET", "",
                    "http://h.example:port/"}),
    CaseName());

TEST(HttpRequestTest, RefusedClientIsOwedA401) {
  FakeValidator refuseAll(false, false);
  const auto parsed =
      httputil::ParseHTTPRequest(Octets("CONNECT h:443 HTTP/1.1\r\n\r\n"), "192.0.2.7:40000", refuseAll);
  EXPECT_EQ(parsed.err.Text(), "basic auth fail");
  ASSERT_TRUE(parsed.value.answer.has_value());
  EXPECT_EQ(parsed.value.answer->code, 401);
  EXPECT_EQ(parsed.value.answer->message, "user forbidden,ip=192.0.2.7 info: not white list or insufficient flow");
  EXPECT_EQ(refuseAll.ips, std::vector<std::string>{"192.0.2.7"});
  EXPECT_TRUE(parsed.value.Host.empty());
}

TEST(HttpRequestTest, ClientIpOfAnIPv6Client) {
  FakeValidator admitAll(true, true);
  const auto parsed = httputil::ParseHTTPRequest(Octets("CONNECT h:443 HTTP/1.1\r\n\r\n"), "[::1]:40000", admitAll);
  EXPECT_FALSE(parsed.err);
  EXPECT_EQ(parsed.value.UserAuth.UserIP, "::1");
}

// `host` is the expected authority with its port, if there is one. It is empty both for a URL
// without a host, where `error` is empty too, and for one that does not parse.
struct UrlCase {
  const char* name;
  const char* url;
  const char* host;
  const char* error;
};

class UrlHostTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlHostTest, Reads) {
  const auto host = httputil::UrlHost(GetParam().url);
  EXPECT_EQ(host.err.Text(), GetParam().error);
  EXPECT_EQ(host.value, GetParam().host);
}

INSTANTIATE_TEST_SUITE_P(
    Http, UrlHostTest,
    ::testing::Values(
        UrlCase{"Plain", "http://h/a", "h", ""}, UrlCase{"WithPort", "https://s.example:443", "s.example:443", ""},
        UrlCase{"UserInfo", "http://a:b@c@h:1/x", "h:1", ""}, UrlCase{"QueryAndFragment", "http://h?x=/y#z", "h", ""},
        UrlCase{"Empty", "", "", ""}, UrlCase{"OriginPath", "/a/b", "", ""},
        UrlCase{"SchemeRelative", "//h/a", "h", ""}, UrlCase{"HostPortWithoutScheme", "h.example:80", "", ""},
        UrlCase{"Opaque", "mailto:x@y", "", ""}, UrlCase{"Bracketed", "http://[::1]:8/", "[::1]:8", ""},
        UrlCase{"OpenBracket", "http://[::1/", "", "parse \"http://[::1/\": missing ']' in host"},
        UrlCase{"BadPort", "http://h:8x/", "", "parse \"http://h:8x/\": invalid port \":8x\" after host"},
        UrlCase{"LeadingColon", ":80", "", "parse \":80\": missing protocol scheme"},
        UrlCase{"ColonInFirstSegment", "1a:b", "", "parse \"1a:b\": first path segment in URL cannot contain colon"},
        UrlCase{"ControlCharacter", "http://h/\x01", "",
                "parse \"http://h/\x01\": net/url: invalid control character in URL"}),
    CaseName());

// The whole text is compared, including the space before the first line feed and the empty line
// that separates headers from body. The second message shows that UTF-8 text passes through octet
// for octet.
TEST(HttpErrorTest, AnswerIsExactWithBareLineFeeds) {
  EXPECT_EQ(httputil::FormatHttpError("connect to proxy error", 502),
            "HTTP/1.1 502 Bad Gateway \nContent-Type: text/plain; charset=utf-8\n"
            "Proxy-Authenticate: Basic realm=\"proxy\"\n\nerrorMsg: connect to proxy error");
  EXPECT_EQ(httputil::FormatHttpError("服务器内部错误", 500),
            "HTTP/1.1 500 Internal Server Error \nContent-Type: text/plain; charset=utf-8\n"
            "Proxy-Authenticate: Basic realm=\"proxy\"\n\nerrorMsg: 服务器内部错误");
  // The status line with its space and line feed is 27 octets long, so the cut ends exactly after
  // the line feed.
  EXPECT_EQ(httputil::FormatHttpError("x", 401).substr(0, 27), "HTTP/1.1 401 Unauthorized \n");
}

// NewHTTPRequest over loopback: where the head comes from and what the client is told.
TEST(NewHttpRequestTest, UsesThePreReadHeadWithoutReading) {
  Loopback pair;
  FakeValidator admitAll(true, true);
  Result<httputil::Request> parsed;
  const Bytes head = Octets("CONNECT h.example:8443 HTTP/1.1\r\n\r\n");
  // The coroutine reaches its captures through the closure object, so `local` has to stay alive
  // until Run has resumed it to its end. The same holds for the other tests here.
  auto local = [&]() -> asio::awaitable<void> {
    parsed = co_await httputil::NewHTTPRequest(*pair.local, 1024, admitAll, head);
  };
  // Had the parser read, it would have taken this instead.
  const Transcript transcript = pair.Run(local(), {Send(Octets("GET http://other/ HTTP/1.1\r\n\r\n"))});
  EXPECT_FALSE(parsed.err) << parsed.err.Text();
  EXPECT_EQ(parsed.value.Host, "h.example:8443");
  // Nothing is written back for an accepted request; answering it is left to the caller.
  EXPECT_TRUE(transcript.trailing.empty());
}

// A pre-read head of a single octet counts as no head at all: the request is read from the
// connection instead.
TEST(NewHttpRequestTest, ReadsTheHeadWhenOnlyOneOctetWasRead) {
  Loopback pair;
  FakeValidator admitAll(true, true);
  Result<httputil::Request> parsed;
  const Bytes oneOctet = Octets("\n");
  auto local = [&]() -> asio::awaitable<void> {
    parsed = co_await httputil::NewHTTPRequest(*pair.local, 1024, admitAll, oneOctet);
  };
  pair.Run(local(), {Send(Octets("GET http://h.example:81/ HTTP/1.1\r\n\r\n"))});
  EXPECT_FALSE(parsed.err) << parsed.err.Text();
  EXPECT_EQ(parsed.value.Host, "h.example:81");
  // The pre-read line feed is not put in front of what was read; HeadBuf holds just the octets
  // from the connection.
  EXPECT_EQ(parsed.value.HeadBuf, Octets("GET http://h.example:81/ HTTP/1.1\r\n\r\n"));
}

TEST(NewHttpRequestTest, ClosedConnectionGivesEofUnchanged) {
  Loopback pair;
  FakeValidator admitAll(true, true);
  Result<httputil::Request> parsed;
  auto local = [&]() -> asio::awaitable<void> {
    parsed = co_await httputil::NewHTTPRequest(*pair.local, 1024, admitAll, {});
  };
  // With an empty script the peer shuts down its sending side at once, so the read for the head
  // meets the end of the stream.
  pair.Run(local(), {});
  // Asked through IsEof and not by text, since callers have to be able to tell a client that left
  // from a malformed request.
  EXPECT_TRUE(net::IsEof(parsed.err)) << parsed.err.Text();
}

// Unlike ParseHTTPRequest, which only returns the answer, NewHTTPRequest sends it to the client
// itself and still reports the error to its caller.
TEST(NewHttpRequestTest, RefusedClientReceivesThe401Answer) {
  Loopback pair;
  FakeValidator refuseAll(false, false);
  Result<httputil::Request> parsed;
  const Bytes head = Octets("GET http://h.example/ HTTP/1.1\r\n\r\n");
  auto local = [&]() -> asio::awaitable<void> {
    parsed = co_await httputil::NewHTTPRequest(*pair.local, 1024, refuseAll, head);
  };
  const Transcript transcript = pair.Run(local(), {});
  EXPECT_EQ(parsed.err.Text(), "basic auth fail");
  // The IP in the message is the address of the loopback peer, taken from the connection because
  // no address is passed in.
  EXPECT_EQ(std::string(transcript.trailing.begin(), transcript.trailing.end()),
            "HTTP/1.1 401 Unauthorized \nContent-Type: text/plain; charset=utf-8\n"
            "Proxy-Authenticate: Basic realm=\"proxy\"\n\n"
            "errorMsg: user forbidden,ip=127.0.0.1 info: not white list or insufficient flow");
}

}  // namespace
}  // namespace qor::testing
