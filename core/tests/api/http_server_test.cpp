// The API server itself, in this process: the request gate and CORS, routing, fault recovery,
// query decoding, the request line's bound and the start-up failure on a busy port.
#include "api/http_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/read_until.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "api/envelope.h"
#include "api/query.h"
#include "core_process.h"
#include "secret/api_secret.h"
#include "tunnel/tcp_proxy.h"

namespace qor::Api {
namespace {

using namespace std::chrono_literals;
using testing::Answer;
using testing::Request;
using Headers = std::multimap<std::string, std::string>;

// Echoes how the query parameters a, b and c were read: {"a": value or null, ...}.
void EchoQuery(const httplib::Request& req, httplib::Response& res) {
  const Query query = Query::FromTarget(req.target);
  nlohmann::ordered_json seen = nlohmann::ordered_json::object();
  for (const char* key : {"a", "b", "c"}) seen[key] = query.Has(key) ? nlohmann::ordered_json(query.Get(key)) : nullptr;
  WriteSuccess(res, seen);
}

class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server keeps its secret in the working directory.
    previous_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(work_dir_.path());
    port_ = testing::FreePort();
    const std::vector<Route> routes{
        {"/ok", [](const httplib::Request&, httplib::Response& res) { WriteSuccess(res, "fine"); }},
        {"/fault", [](const httplib::Request&, httplib::Response&) { throw std::runtime_error("handler fault"); }},
        {"/echo", EchoQuery},
    };
    server_ = std::thread([this, routes] { StartHttpServer(port_, std::make_shared<CommonTcp::Proxy>(), routes); });
    for (int i = 0; i < 500 && Get("/ok").status != 200; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(Get("/ok").status, 200) << "the server did not come up";
    std::ifstream(work_dir_.path() / secret::kApiSecretFileName) >> secret_;
    ASSERT_EQ(secret_.size(), 64u);
  }
  void TearDown() override {
    CloseHttpServer();
    server_.join();
    std::filesystem::current_path(previous_dir_);
  }

  // The secret as the App adds it to a target.
  std::string WithSecret(const std::string& target) const {
    return target + (target.find('?') == std::string::npos ? "?" : "&") + secret::kApiSecretQueryKey + "=" + secret_;
  }

  Answer Get(const std::string& target, const Headers& headers = {}) const {
    return Request(port_, "GET", target, headers);
  }

  testing::TempDir work_dir_;
  std::filesystem::path previous_dir_;
  std::string secret_;
  std::int64_t port_ = 0;
  std::thread server_;
};

const std::vector<std::pair<std::string, std::string>> kCorsHeaders{
    {"Access-Control-Allow-Methods", "POST, GET, OPTIONS, PUT, DELETE, UPDATE"},
    {"Access-Control-Allow-Headers", "Origin, X-Requested-With, Content-Type, Accept, Authorization,session-id"},
    {"Access-Control-Expose-Headers",
     "Content-Length, Access-Control-Allow-Origin, Access-Control-Allow-Headers, Cache-Control, Content-Language, "
     "Content-Type"},
    {"Access-Control-Allow-Credentials", "false"},
};

// Pages that carry the secret (the user put it there) may use CORS from a local origin.
TEST_F(HttpServerTest, PreflightFromALocalOriginWithTheSecretGetsNoContentAndTheFiveHeaders) {
  for (const std::string origin : {"http://localhost:3000", "http://127.0.0.1:8080", "http://[::1]:5173"}) {
    SCOPED_TRACE(origin);
    const Answer answer = Request(port_, "OPTIONS", WithSecret("/anything/at/all"), {{"Origin", origin}});
    EXPECT_EQ(answer.status, 204);
    EXPECT_EQ(answer.body, "");
    ASSERT_TRUE(answer.HasHeader("Access-Control-Allow-Origin"));
    EXPECT_EQ(answer.headers.find("Access-Control-Allow-Origin")->second, origin);
    for (const auto& [name, value] : kCorsHeaders) {
      ASSERT_TRUE(answer.HasHeader(name)) << name;
      EXPECT_EQ(answer.headers.find(name)->second, value);
    }
  }
}

TEST_F(HttpServerTest, LocalOriginGetsTheHeadersOnAnAnswerAndNoOriginGetsNone) {
  const Answer with_origin = Get(WithSecret("/ok"), {{"Origin", "http://localhost"}});
  EXPECT_EQ(with_origin.body, R"({"code":1,"data":"fine","msg":"ok"})");
  EXPECT_TRUE(with_origin.HasHeader("Access-Control-Allow-Origin"));

  const Answer plain = Get("/ok");
  EXPECT_EQ(plain.status, 200);
  EXPECT_EQ(plain.body, R"({"code":1,"data":"fine","msg":"ok"})");
  for (const auto& [name, value] : plain.headers)
    EXPECT_EQ(name.rfind("Access-Control-", 0), std::string::npos) << name;
}

TEST_F(HttpServerTest, WebPagesOfOtherSitesAreRefused) {
  struct Case {
    std::string name;
    std::string method;
    Headers headers;
  };
  const std::vector<Case> cases{
      {"foreign origin", "GET", {{"Origin", "https://evil.example"}}},
      {"foreign origin preflight", "OPTIONS", {{"Origin", "http://evil.example:9000"}}},
      {"origin that only looks local", "GET", {{"Origin", "http://localhost.evil.example"}}},
      {"cross-site fetch", "GET", {{"Sec-Fetch-Site", "cross-site"}}},
      {"foreign host name (DNS rebinding)", "GET", {{"Host", "evil.example:" + std::to_string(port_)}}},
  };
  for (const Case& c : cases) {
    for (const std::string& target : {std::string("/ok"), WithSecret("/ok")}) {
      SCOPED_TRACE(c.name + " " + (target == "/ok" ? "without" : "with") + " the secret");
      const Answer answer = Request(port_, c.method, target, c.headers);
      EXPECT_EQ(answer.status, 403);
      EXPECT_EQ(answer.body.find("fine"), std::string::npos);
    }
  }
}

// Pages on this machine (another port of localhost, a file) and addresses a page can name
// without a loopback Host need the secret.
TEST_F(HttpServerTest, WithoutTheSecretOnlyALoopbackHostWithoutOriginIsServed) {
  struct Case {
    std::string name;
    std::string method;
    Headers headers;
    int withSecret;  // the status once the secret is added
  };
  const std::string port = std::to_string(port_);
  const std::vector<Case> cases{
      {"page at localhost on another port",
       "GET",
       {{"Origin", "http://localhost:3000"}, {"Sec-Fetch-Site", "same-site"}},
       200},
      {"preflight from localhost", "OPTIONS", {{"Origin", "http://127.0.0.1:8080"}}, 204},
      {"same-origin fetch", "GET", {{"Sec-Fetch-Site", "same-origin"}, {"Host", "localhost"}}, 200},
      {"host 0.0.0.0", "GET", {{"Host", "0.0.0.0:" + port}}, 200},
      {"host of another IP literal", "GET", {{"Host", "192.0.2.1:" + port}}, 200},
      // An opaque origin is no local one, secret or not.
      {"page from a file", "GET", {{"Origin", "null"}}, 403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer refused = Request(port_, c.method, "/ok", c.headers);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body.find("fine"), std::string::npos);
    EXPECT_FALSE(refused.HasHeader("Access-Control-Allow-Origin"));
    EXPECT_EQ(Request(port_, c.method, "/ok?token=" + std::string(64, '0'), c.headers).status, 403) << "a wrong secret";
    EXPECT_EQ(Request(port_, c.method, WithSecret("/ok"), c.headers).status, c.withSecret);
  }
  EXPECT_EQ(Get("/ok", {{"Host", "localhost:" + port}}).status, 200);
  EXPECT_EQ(Get("/ok", {{"Sec-Fetch-Site", "none"}}).status, 200) << "typed into the address bar";
}

TEST_F(HttpServerTest, RouteHandlersDoNotSeeTheSecretAsAParameter) {
  const Answer answer = Get(WithSecret("/echo?a=1&b=two"), {{"Host", "10.0.0.9"}});
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.Json()["data"].dump(), R"({"a":"1","b":"two","c":null})");
}

TEST_F(HttpServerTest, UnknownPathsAndMethodsAreNotFound) {
  for (const auto& [method, target] :
       std::vector<std::pair<std::string, std::string>>{{"POST", "/ok"}, {"GET", "/nope"}}) {
    SCOPED_TRACE(method + " " + target);
    const Answer answer = Request(port_, method, target);
    EXPECT_EQ(answer.status, 404);
    EXPECT_EQ(answer.body, "404 page not found");
  }
}

TEST_F(HttpServerTest, AFaultInAHandlerIsStatus500AndTheServerGoesOn) {
  const Answer answer = Get("/fault");
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.body.find("code"), std::string::npos);
  EXPECT_EQ(Get("/ok").status, 200);
}

TEST_F(HttpServerTest, QueryParametersAreDecodedByTheUsualRules) {
  struct Case {
    std::string name;
    std::string query;
    std::string seen;  // the echo's data
  };
  const std::vector<Case> cases{
      {"plain", "a=1&b=two", R"({"a":"1","b":"two","c":null})"},
      {"plus is a blank", "a=x+y&b=%2B", R"({"a":"x y","b":"+","c":null})"},
      {"escapes", "a=%7B%22k%22%3A1%7D&b=%26%3B", R"({"a":"{\"k\":1}","b":"\u0026;","c":null})"},
      {"semicolon drops the parameter", "a=1;2&b=ok", R"({"a":null,"b":"ok","c":null})"},
      {"bad escapes drop the parameter", "a=%zz&b=%4&c=%41", R"({"a":null,"b":null,"c":"A"})"},
      {"raw ampersand splits a value", R"(a={"x":"1&c=2"})", R"({"a":"{\"x\":\"1","b":null,"c":"2\"}"})"},
      {"first of repeated keys", "a=first&a=second&b=", R"({"a":"first","b":"","c":null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer answer = Get("/echo?" + c.query);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.Json()["data"].dump(), nlohmann::json::parse(c.seen).dump());
  }
}

// The request line's bound (the build's QOR_HTTP_REQUEST_LINE_MAX) counts the whole line:
// "GET ", the target, " HTTP/1.1" and CRLF.
constexpr std::size_t kLineMax = CPPHTTPLIB_REQUEST_URI_MAX_LENGTH;
static_assert(kLineMax >= 1024 * 1024, "/manualChange needs request lines of 1 MiB and more");
constexpr std::size_t kLineOverhead = std::string_view("GET  HTTP/1.1\r\n").size();

struct LongAnswer {
  std::string status_line;
  std::string body;
};

// A GET of `target` followed by `filler` octets 'x', on a connection of its own. The octets go out
// as they are made, piece by piece: this side never holds the line, and the server (which drops a
// connection that stays silent for its keep-alive second) gets them at once.
LongAnswer LongGet(std::int64_t port, const std::string& target, std::size_t filler) {
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
  asio::write(socket, asio::buffer("GET " + target));
  const std::string piece(64 * 1024, 'x');
  for (std::size_t left = filler; left > 0;) {
    const std::size_t size = std::min(left, piece.size());
    asio::write(socket, asio::buffer(piece.data(), size));
    left -= size;
  }
  asio::write(socket, asio::buffer(std::string(" HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")));
  std::string text;
  const std::size_t head = asio::read_until(socket, asio::dynamic_buffer(text), "\r\n\r\n");
  const std::size_t length_at = text.find("Content-Length: ");
  const std::size_t length = length_at < head ? std::stoul(text.substr(length_at + 16)) : 0;
  if (text.size() < head + length) {
    asio::read(socket, asio::dynamic_buffer(text), asio::transfer_exactly(head + length - text.size()));
  }
  return {text.substr(0, text.find("\r\n")), text.substr(head, length)};
}

TEST_F(HttpServerTest, ARequestLineUpToTheBoundIsServedAndALongerOneIs414) {
  const std::string path = "/echo?a=";
  const std::size_t longest = kLineMax - kLineOverhead - path.size();
  const LongAnswer served = LongGet(port_, path, longest);
  EXPECT_EQ(served.status_line, "HTTP/1.1 200 OK");
  EXPECT_TRUE(served.body ==
              R"({"code":1,"data":{"a":")" + std::string(longest, 'x') + R"(","b":null,"c":null},"msg":"ok"})");

  const LongAnswer refused = LongGet(port_, path, longest + 1);
  EXPECT_EQ(refused.status_line, "HTTP/1.1 414 URI Too Long");
  EXPECT_EQ(refused.body, "");
  EXPECT_EQ(Get("/ok").status, 200);
}

// The peak of this process's resident memory (VmHWM), in KiB.
long PeakMemoryKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Lowers that peak to the present; false where the kernel does not allow it.
bool ResetPeakMemory() {
  std::ofstream clear_refs("/proc/self/clear_refs");
  clear_refs << "5";
  clear_refs.close();
  return !clear_refs.fail();
}

// A line many times the bound is read to its end and refused, and the server holds no more of it
// than the bound (before, it held the whole line, however long, before comparing).
TEST_F(HttpServerTest, AHugeRequestLineIsRefusedWithoutBeingHeld) {
  const bool measured = ResetPeakMemory();
  const long before = PeakMemoryKiB();
  EXPECT_EQ(LongGet(port_, "/ok?a=", 8 * kLineMax).status_line, "HTTP/1.1 414 URI Too Long");
  const long growth_kib = PeakMemoryKiB() - before;

  EXPECT_EQ(Get("/ok").status, 200);
  if (!measured) GTEST_SKIP() << "the peak of resident memory cannot be reset here";
  // The bound (twice over, as a growing buffer) and some slack; a held line would be 8 times it.
  EXPECT_LT(growth_kib * 1024, static_cast<long>(4 * kLineMax)) << "grew by " << growth_kib << " KiB";
}

TEST(HttpServerStartTest, ABusyPortEndsTheProcessWithStatus1) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  asio::io_context io;
  asio::ip::tcp::acceptor holder(io, {asio::ip::tcp::v4(), 0});
  const auto busy = static_cast<std::int64_t>(holder.local_endpoint().port());
  testing::TempDir work_dir;  // where the server keeps its secret
  std::filesystem::current_path(work_dir.path());
  EXPECT_EXIT(StartHttpServer(busy, std::make_shared<CommonTcp::Proxy>(), {}), ::testing::ExitedWithCode(1),
              "Started failed:");
}

}  // namespace
}  // namespace qor::Api
