// The connection handler of the proxy ports: tells SOCKS5 from HTTP, runs that protocol's server
// side, composes the upstream credentials, dials and relays.

#include <exception>
#include <optional>

#include "logging/log.h"
#include "protocol/httputil/http_error.h"
#include "protocol/httputil/new_http_request.h"
#include "protocol/socks/server_conn.h"
#include "tunnel/io/close_conn.h"
#include "tunnel/io/relay.h"
#include "tunnel/read_http_head.h"
#include "tunnel/refuse_request.h"
#include "tunnel/tcp_proxy.h"
#include "util/net_address.h"

namespace qor::CommonTcp {

namespace {

constexpr std::size_t kHttpHeadBufferSize = 1024;
constexpr std::string_view kInternalError = "服务器内部错误";

std::string HostOf(const std::string& address) { return SplitHostPort(address).value.host; }

// Upstreams that carry plain-HTTP requests one by one; any other kind is handed the stream as is.
bool ForwardsRequests(const zone::Auth& auth) { return auth.ProxyServiceType == "http" || auth.ProxyServiceType == "socks"; }

void LogTraffic(const Error&, std::int64_t readFlow, std::int64_t writeFlow) { LOG_DEBUG(readFlow + writeFlow); }

}  // namespace

asio::awaitable<void> Proxy::handleTunneling(net::Conn client, qor::Proxy::ItemConfig item, std::string localPort) {
  std::unique_ptr<net::Conn> upstream;
  std::optional<std::string> fault;
  try {
    upstream = co_await openTunnel(client, item, localPort);
  } catch (const std::exception& e) {
    fault = e.what();
  } catch (...) {
    fault = "unknown fault";
  }
  if (upstream) {  // only a handshake that ended normally gives one
    // The handshake's state ends here; the relay keeps only the two connections.
    io::ioBindDetached(std::move(*upstream), std::move(client), LogTraffic, true);
    co_return;
  }
  if (fault) co_await httputil::HttpError(client, kInternalError, 500);
  io::CloseConn(&client);
  if (fault) LOG_ERROR("handleTunneling fault:", *fault);
}

asio::awaitable<std::unique_ptr<net::Conn>> Proxy::openTunnel(net::Conn& client, const qor::Proxy::ItemConfig& item,
                                                              const std::string& localPort) {
  client.SetReadDeadline(net::Clock::now() + settings_.headReadTimeout);
  const Head head = co_await readHttpHead(client, HeadMode::EmptyLine);
  client.SetReadDeadline(net::kNoDeadline);
  // Too short for either codec to use, and the stream has failed or ended: reading it again
  // would only wait for the codec's own deadline.
  if (head.err && head.octets.size() < 2) co_return nullptr;

  const std::string remoteHost = HostOf(client.RemoteAddress());
  httputil::Request request;
  inteface::Auth credentials;
  if (head.isHTTP) {
    Result<httputil::Request> parsed = co_await httputil::NewHTTPRequest(client, kHttpHeadBufferSize, *this, head.octets);
    if (parsed.err) co_return nullptr;
    request = std::move(parsed.value);
    credentials = request.UserAuth;
  } else {
    socks::ServerConn server = socks::NewServerConn(client, settings_.socksTimeout, *this, head.octets);
    if (co_await server.Handshake()) co_return nullptr;
    request.Host = server.Target();
    credentials = server.ClientAuth();
  }

  const zone::Auth auth =
      GetProxyDomainAndAuthKey(remoteHost, localPort, item, credentials.Account, credentials.Password);
  const bool plainRequests = head.isHTTP && !request.IsHTTPS() && !request.IsSNI && ForwardsRequests(auth);
  httputil::BodyFraming framing;
  if (plainRequests) {
    // Each request's end must be known before anything goes upstream: the next head follows it.
    if (head.err) {
      if (head.err.Text() == kHeadTooLarge) co_await RefuseRequest(client, kHeadTooLarge, 431);
      co_return nullptr;
    }
    Result<httputil::BodyFraming> bodyFraming = httputil::RequestBodyFraming(request.HeadBuf);
    if (bodyFraming.err) {
      co_await RefuseRequest(client, bodyFraming.err.Text(), 400);
      co_return nullptr;
    }
    framing = bodyFraming.value;
  }
  Result<std::unique_ptr<net::Conn>> upstream = co_await SelectHttpParentConn(request, client, auth);
  if (upstream.err) {
    co_await httputil::HttpError(client, kConnectToProxyError, 502);
    co_return nullptr;
  }
  if (plainRequests) {
    co_return co_await forwardHttpRequests(client, std::move(upstream.value), std::move(request), framing, auth);
  }
  co_return std::move(upstream.value);
}

}  // namespace qor::CommonTcp
