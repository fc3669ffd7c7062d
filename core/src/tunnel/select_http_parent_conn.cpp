// The upstream dialer: connects to the upstream service and prepares the connection so that
// from then on octets relay unchanged between client and upstream.

#include <cstdio>

#include "protocol/socks/client_conn.h"
#include "tunnel/connect_answer.h"
#include "tunnel/dial_tcp.h"
#include "tunnel/forwarded_head.h"
#include "tunnel/proxy_authorization.h"
#include "tunnel/tcp_proxy.h"
#include "util/net/io_error.h"

namespace qor::CommonTcp {

namespace {

using UpstreamResult = PreparedUpstream;

// The local answer to an HTTP CONNECT client, sent before the upstream has answered.
constexpr std::string_view kConnectionEstablished = "HTTP/1.1 200 Connection Established\r\n\r\n";

// A step that did not finish in time, or `otherwise`.
FailureCause CauseOf(const Error& err, FailureCause otherwise) {
  return err.Text().find(net::kTimeoutText) != std::string::npos ? FailureCause::UpstreamTimeout : otherwise;
}

UpstreamResult Fail(std::unique_ptr<net::Conn> upstream, FailureCause cause, std::string text, int status = 0) {
  upstream->Close();
  return UpstreamResult{.value = nullptr, .err = Error(std::move(text)), .cause = cause, .status = status};
}

}  // namespace

asio::awaitable<UpstreamResult> Proxy::SelectHttpParentConn(const httputil::Request& request, net::Conn& client,
                                                            const zone::Auth& auth) const {
  Result<std::unique_ptr<net::Conn>> dialed =
      co_await DialTcp(client.Socket().get_executor(), auth.ProxyUrl, settings_.connectTimeout);
  if (dialed.err) {
    co_return UpstreamResult{nullptr, Error("connect to " + auth.ProxyUrl + " , err:" + dialed.err.Text()),
                             CauseOf(dialed.err, FailureCause::UpstreamUnreachable)};
  }
  if (auth.ProxyServiceType == "http") {
    co_return co_await prepareHttpParent(request, client, auth, std::move(dialed.value));
  }
  if (auth.ProxyServiceType == "socks") {
    co_return co_await prepareSocksParent(request, client, auth, std::move(dialed.value));
  }
  co_return UpstreamResult{std::move(dialed.value), {}};
}

asio::awaitable<UpstreamResult> Proxy::prepareHttpParent(const httputil::Request& request, net::Conn& client,
                                                         const zone::Auth& auth,
                                                         std::unique_ptr<net::Conn> upstream) const {
  const std::string authorization = ProxyAuthorizationLine(auth.ProxyName, auth.ProxyPassword);
  const bool sentHead = !request.HeadBuf.empty();
  // A bare ClientHello is no HTTP request: it is tunnelled like CONNECT, without a local answer.
  const bool tunnelled = request.Method == "CONNECT" || request.IsSNI;

  if (sentHead && !tunnelled) {
    const std::vector<std::uint8_t> head = ForwardedHead(request.HeadBuf, authorization);
    // A failed write shows at once in what reads the upstream next, which then ends.
    (void)co_await upstream->WriteAll(head);
    co_return UpstreamResult{.value = std::move(upstream), .tunnelUp = static_cast<std::int64_t>(head.size())};
  }
  if (request.Method == "CONNECT") (void)co_await client.WriteAll(net::Octets(kConnectionEstablished));

  const std::string connect = "CONNECT " + request.Host + " HTTP/1.1\r\n" + authorization + "\r\n";
  upstream->SetWriteDeadline(net::Clock::now() + settings_.upstreamAnswerTimeout);
  const std::error_code writeError = co_await upstream->WriteAll(net::Octets(connect));
  upstream->SetWriteDeadline(net::kNoDeadline);
  if (writeError) {
    const Error err(net::ErrorText(writeError));
    co_return Fail(std::move(upstream), CauseOf(err, FailureCause::UpstreamUnreachable),
                   "write CONNECT to " + auth.ProxyUrl + " , err:" + err.Text());
  }

  upstream->SetReadDeadline(net::Clock::now() + settings_.upstreamAnswerTimeout);
  Result<ConnectAnswer> answer = co_await ReadConnectAnswer(*upstream);
  upstream->SetReadDeadline(net::kNoDeadline);
  if (answer.err) {
    co_return Fail(std::move(upstream), CauseOf(answer.err, FailureCause::UpstreamRefused),
                   "read reply from " + auth.ProxyUrl + " , err:" + answer.err.Text());
  }
  // A refusal ends the tunnel here: what follows it is no stream the client asked for. The client
  // already has its 200 (sent above, after the connect) or its SOCKS5 success (sent before the
  // dial), so it learns of the refusal as of an upstream that never answered: the handler's 502
  // text in the open tunnel, then the end; none of the refusal's octets. The 200 stays ahead of
  // the CONNECT as the dialer's order has it, and SOCKS5 clients could not be told otherwise.
  if (const std::string refusal = RefusalOf(answer.value.statusLine); !refusal.empty()) {
    co_return Fail(std::move(upstream), FailureCause::UpstreamRefused,
                   "upstream " + auth.ProxyUrl + " refused: " + refusal, StatusOf(answer.value.statusLine));
  }

  // Tunnel octets that came with the answer belong to the client; the ClientHello to the target.
  UpstreamResult prepared{.status = StatusOf(answer.value.statusLine)};
  if (!answer.value.rest.empty()) {
    (void)co_await client.WriteAll(answer.value.rest);
    prepared.tunnelDown = static_cast<std::int64_t>(answer.value.rest.size());
  }
  if (request.IsSNI) {
    (void)co_await upstream->WriteAll(request.HeadBuf);
    prepared.tunnelUp = static_cast<std::int64_t>(request.HeadBuf.size());
  }
  prepared.value = std::move(upstream);
  co_return prepared;
}

asio::awaitable<UpstreamResult> Proxy::prepareSocksParent(const httputil::Request& request, net::Conn& client,
                                                          const zone::Auth& auth,
                                                          std::unique_ptr<net::Conn> upstream) const {
  if (Error err = co_await HandshakeSocksParent(*upstream, "tcp", request.Host, auth.ProxyName, auth.ProxyPassword)) {
    const std::string line = "【socks5握手失败】 " + err.Text() + " \n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    upstream->Close();
    const FailureCause cause = CauseOf(err, FailureCause::UpstreamRefused);
    co_return UpstreamResult{nullptr, std::move(err), cause};
  }
  std::int64_t tunnelUp = 0;
  if (request.Method == "CONNECT") {
    (void)co_await client.WriteAll(net::Octets(kConnectionEstablished));
  } else if (request.IsSNI) {
    (void)co_await upstream->WriteAll(request.HeadBuf);
    tunnelUp = static_cast<std::int64_t>(request.HeadBuf.size());
  } else if (!request.HeadBuf.empty()) {
    const std::vector<std::uint8_t> head = ForwardedHead(request.HeadBuf, {});
    (void)co_await upstream->WriteAll(head);
    tunnelUp = static_cast<std::int64_t>(head.size());
  }
  co_return UpstreamResult{.value = std::move(upstream), .tunnelUp = tunnelUp};
}

asio::awaitable<Error> Proxy::HandshakeSocksParent(net::Conn& upstream, std::string network, std::string target,
                                                   std::string user, std::string password) const {
  socks::ClientConn conn = socks::NewClientConn(upstream, std::move(network), settings_.socksTimeout, std::move(user),
                                                std::move(password), std::move(target));
  co_return co_await conn.Handshake();
}

}  // namespace qor::CommonTcp
