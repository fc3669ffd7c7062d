// A kept-alive client connection outlives the upstream's idle close: the core drops an upstream
// connection that closed while the client was quiet and sends the next request on a fresh one;
// a request lost as the upstream closed goes out again only when that is safe.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "chromium_run.h"
#include "tunnel_fixture.h"
#include "web_server.h"

namespace qor::tunnel_test {
namespace {

std::string ProxyUrl(int port) { return "http://127.0.0.1:" + std::to_string(port); }

// The simulator closing kept connections after one idle second.
test_support::SimulatorProcess& QuickIdleSim() {
  static test_support::SimulatorProcess sim({"--idle-close", "1"});
  return sim;
}

// A proxy port of the shared HTTP proxy through the quick-idle simulator; 0 when none opened.
int QuickIdlePort() {
  if (!QuickIdleSim().Ready()) return 0;
  QuickIdleSim().ClearLogins();
  qor::Proxy::ItemConfig item = DemoItem();
  item.ProxyUrl = QuickIdleSim().UpstreamAddress();
  return OpenPort(SharedProxy("http"), item);
}

// A requests.Session on one proxy connection, with quiet spells longer than the upstream's idle
// time before a POST with a length, before a chunked POST, and a GET right after.
constexpr const char* kPausingSessionScript = R"(
import sys, time, requests
proxy, base = sys.argv[1], sys.argv[2]
session = requests.Session()
session.trust_env = False
session.proxies = {"http": proxy}
answers = [session.get(base + "/first").text]
time.sleep(2)
answers.append(session.post(base + "/posted", data=b"length-framed body").text)
time.sleep(2)
answers.append(session.post(base + "/chunked", data=(part for part in [b"chunked ", b"in ", b"three"])).text)
answers.append(session.get(base + "/last").text)
print(*answers, sep="|")
)";

// The script's output: the web server's answers, which name each request's target as it came
// (`prefix` before each path: empty in origin form, the server's URL in absolute form).
std::string PausingSessionAnswers(const std::string& prefix) {
  std::string answers;
  for (const char* path : {"/first", "/posted", "/chunked", "/last"}) {
    answers += (answers.empty() ? "answer " : "|answer ") + prefix + path;
  }
  return answers + "\n";
}

void ExpectBodiesIntact(const WebServer& web) {
  const std::vector<WebRequest> requests = web.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].body, "length-framed body");
  EXPECT_EQ(requests[2].body, "chunked in three");
}

TEST(UpstreamIdleClose, HttpUpstreamRequestsAfterQuietSpellsAllGetTheirAnswers) {
  const int port = QuickIdlePort();
  ASSERT_NE(port, 0) << QuickIdleSim().Problem();
  CommonTcp::Proxy& proxy = SharedProxy("http");
  WebServer web;
  web.Start();

  const ProgramRun run =
      RunProgram({"python3", "-c", kPausingSessionScript, ProxyUrl(port), web.Url("")}, std::chrono::seconds(60));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, PausingSessionAnswers(""));
  ExpectBodiesIntact(web);
  EXPECT_GE(QuickIdleSim().IdleCloses(), 2u) << "the upstream closed the kept connection in both pauses";
  int admitted = 0;
  for (const auto& login : QuickIdleSim().Logins()) {
    if (login["target"] == web.Address() && login["result"] == "ok") ++admitted;
  }
  EXPECT_EQ(admitted, 4) << "each request with its own admitted login";
  EXPECT_EQ(proxy.PortTraffic(port).opened, 1) << "one client connection carried every request";
}

TEST(UpstreamIdleClose, CurlWithPausesBetweenUrlsGetsEveryAnswer) {
  const int port = QuickIdlePort();
  ASSERT_NE(port, 0) << QuickIdleSim().Problem();
  WebServer web;
  web.Start();
  // Serial transfers at most 30 a minute: two seconds between them, on one kept proxy connection.
  const ProgramRun run = RunProgram(
      {"curl", "--silent", "--show-error", "--max-time", "30", "--rate", "30/m", "--proxy", ProxyUrl(port),
       web.Url("/a"), web.Url("/b"), "--next", "--proxy", ProxyUrl(port), "--data", "posted body", web.Url("/c")},
      std::chrono::seconds(60));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "answer /aanswer /banswer /c");
  ASSERT_EQ(web.Requests().size(), 3u);
  EXPECT_EQ(web.Requests()[2].body, "posted body");
  EXPECT_GE(QuickIdleSim().IdleCloses(), 2u);
  EXPECT_EQ(SharedProxy("http").PortTraffic(port).opened, 1);
}

// A form whose page keeps the browser busy (no network) for longer than the upstream's idle time
// before it submits itself; the answer to the POST is what the browser shows in the end.
constexpr const char* kSelfSubmittingForm = R"(<!doctype html><html><body>
<form method="post" action="/submitted"><input name="field" value="typed value"></form>
<script>
const start = Date.now();
while (Date.now() - start < 2500) {}
document.forms[0].submit();
</script></body></html>
)";

TEST(UpstreamIdleClose, ChromiumSubmitsAFormAfterTheUpstreamClosedItsIdleConnection) {
  if (!ChromiumInstalled()) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
  const int port = QuickIdlePort();
  ASSERT_NE(port, 0) << QuickIdleSim().Problem();
  WebServer web;
  web.Page("/form.html", "text/html", kSelfSubmittingForm);
  web.Start();

  const ProgramRun run = RunChromiumDumpDom(port, web.Url("/form.html"));
  EXPECT_NE(run.output.find("answer /submitted"), std::string::npos) << run.output;
  bool posted = false;
  for (const WebRequest& request : web.Requests()) posted |= request.body == "field=typed+value";
  EXPECT_TRUE(posted);
  EXPECT_GE(QuickIdleSim().IdleCloses(), 1u);
}

TEST(UpstreamIdleClose, SocksUpstreamTunnelClosedByAnIdleTargetIsOpenedAgain) {
  ASSERT_TRUE(Sim().Ready()) << Sim().Problem();
  CommonTcp::Proxy& proxy = SharedProxy("socks");
  const int port = OpenPort(proxy, DemoItem());
  ASSERT_NE(port, 0);
  WebServer web;
  web.CloseIdleAfter(std::chrono::seconds(1));
  web.Start();

  const ProgramRun run =
      RunProgram({"python3", "-c", kPausingSessionScript, ProxyUrl(port), web.Url("")}, std::chrono::seconds(60));
  EXPECT_EQ(run.status, 0) << run.output;
  // A SOCKS5 upstream passes the request line on as the client wrote it.
  EXPECT_EQ(run.output, PausingSessionAnswers(web.Url("")));
  ExpectBodiesIntact(web);
  EXPECT_EQ(proxy.PortTraffic(port).opened, 1);
}

// An upstream that answers the first request of its first connection, then reads the next whole
// request and closes without a word: the race of a request sent as a kept connection closes.
// Later connections answer every request with "again". Every request line it reads is kept.
class ClosingUpstream {
 public:
  ClosingUpstream()
      : server_([this](TestSocket& connection) {
          const bool first = connections_++ == 0;
          for (int request = 0;; ++request) {
            const std::string head = connection.ReadUntil("\r\n\r\n");
            if (head.empty()) return;
            const std::size_t length = head.find("Content-Length: ");
            if (length != std::string::npos) connection.ReadExactly(std::stoul(head.substr(length + 16)));
            lines_.Put(head.substr(0, head.find("\r\n")));
            if (first && request == 1) return;
            connection.Send(first ? "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst"
                                  : "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nagain");
          }
        }) {}

  std::string address() const { return server_.address(); }
  int connections() const { return connections_; }
  // The request lines read so far, in order.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    while (auto line = lines_.Take(std::chrono::milliseconds(200))) lines.push_back(*line);
    return lines;
  }

 private:
  std::atomic<int> connections_{0};
  Mailbox<std::string> lines_;
  LoopbackServer server_;
};

TEST(UpstreamIdleClose, AGetLostAsTheUpstreamClosesGoesOutOnceMore) {
  ClosingUpstream upstream;
  qor::Proxy::ItemConfig item = DemoItem();
  item.ProxyUrl = upstream.address();
  TestSocket client = TestSocket::Connect(OpenPort(SharedProxy("http"), item));
  const std::string first = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst";
  const std::string again = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nagain";

  ASSERT_TRUE(client.Send("GET http://t.example/1 HTTP/1.1\r\nHost: t.example\r\n\r\n"));
  EXPECT_EQ(client.ReadExactly(first.size()), first);
  ASSERT_TRUE(client.Send("GET http://t.example/2 HTTP/1.1\r\nHost: t.example\r\n\r\n"));
  EXPECT_EQ(client.ReadExactly(again.size()), again);
  EXPECT_EQ(upstream.connections(), 2);
  EXPECT_EQ(upstream.Lines(),
            (std::vector<std::string>{"GET http://t.example/1 HTTP/1.1", "GET http://t.example/2 HTTP/1.1",
                                      "GET http://t.example/2 HTTP/1.1"}));
}

TEST(UpstreamIdleClose, APostLostAsTheUpstreamClosesIsAnswered502AndNeverResent) {
  ClosingUpstream upstream;
  qor::Proxy::ItemConfig item = DemoItem();
  item.ProxyUrl = upstream.address();
  CommonTcp::Proxy& proxy = SharedProxy("http");
  const int port = OpenPort(proxy, item);
  TestSocket client = TestSocket::Connect(port);
  const std::string first = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst";

  ASSERT_TRUE(client.Send("GET http://t.example/1 HTTP/1.1\r\nHost: t.example\r\n\r\n"));
  EXPECT_EQ(client.ReadExactly(first.size()), first);
  ASSERT_TRUE(client.Send("POST http://t.example/2 HTTP/1.1\r\nHost: t.example\r\nContent-Length: 4\r\n\r\nbody"));
  const std::string answer = client.ReadUntilClose();
  EXPECT_EQ(answer.rfind("HTTP/1.1 502 ", 0), 0u) << answer;
  EXPECT_NE(answer.find("upstream closed the connection"), std::string::npos) << answer;
  EXPECT_EQ(upstream.connections(), 1);
  EXPECT_EQ(upstream.Lines(),
            (std::vector<std::string>{"GET http://t.example/1 HTTP/1.1", "POST http://t.example/2 HTTP/1.1"}));
  const CommonTcp::TrafficSnapshot traffic = proxy.PortTraffic(port);
  EXPECT_EQ(traffic.Status(), "failing");
  EXPECT_NE(traffic.lastFailure.find("closed the connection"), std::string::npos) << traffic.lastFailure;
}

}  // namespace
}  // namespace qor::tunnel_test
