// The connection handler of the proxy ports: tells SOCKS5 from HTTP, runs that protocol's server
// side, composes the upstream credentials, dials and relays.

#include <exception>
#include <optional>

#include "logging/log.h"
#include "protocol/httputil/http_error.h"
#include "protocol/httputil/new_http_request.h"
#include "protocol/socks/server_conn.h"
#include "tunnel/connection_records.h"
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
bool ForwardsRequests(const zone::Auth& auth) {
  return auth.ProxyServiceType == "http" || auth.ProxyServiceType == "socks";
}

// The relay's end: the tunnel no longer counts as open, and its log entry ends with what it
// carried. Holding the stats keeps the meters the relay writes to alive.
io::TrafficCallback TunnelEnd(std::shared_ptr<PortStats> stats, RequestRecord record) {
  return [stats = std::move(stats), record = std::move(record)](const Error&, std::int64_t readFlow,
                                                                std::int64_t writeFlow) mutable {
    stats->Closed();
    record.Moved(readFlow, writeFlow);
    record.Ended();
    LOG_DEBUG(readFlow + writeFlow);
  };
}

// The "-sn-" value the composer gave the upstream name; empty for a rotating proxy.
std::string_view SessionOf(const zone::Auth& auth) {
  const auto session = auth.Params.find("session");
  return session == auth.Params.end() ? std::string_view() : std::string_view(session->second);
}

// A tunnel's target, or a plain request's target with its method and path.
RequestRecord OpenEntry(const RequestLogger& log, const httputil::Request& request) {
  if (request.IsHTTPS() || request.IsSNI) return log.Open(LoggedProtocol::Connect, request.Host);
  return log.Open(LoggedProtocol::Http, request.Host, request.Method, request.hostOrURL);
}

}  // namespace

asio::awaitable<void> Proxy::handleTunneling(net::Conn client, qor::Proxy::ItemConfig item, std::string localPort,
                                             std::shared_ptr<PortStats> stats, RequestLogger log,
                                             [[maybe_unused]] net::ConnRegistry::Entry task) {
  std::unique_ptr<net::Conn> upstream;
  std::optional<std::string> fault;
  bool opened = false;
  ConnectionRecords records{*stats, std::move(log), {}};
  try {
    upstream = co_await openTunnel(client, item, localPort, records, opened);
  } catch (const std::exception& e) {
    fault = e.what();
  } catch (...) {
    fault = "unknown fault";
  }
  if (upstream) {  // only a handshake that ended normally gives one
    // The handshake's state ends here; the relay keeps only the two connections.
    const io::TrafficMeters meters{&stats->Up(), &stats->Down()};
    io::ioBindDetached(std::move(*upstream), std::move(client), TunnelEnd(std::move(stats), std::move(records.current)),
                       true, meters);
    co_return;
  }
  records.current.Ended();
  if (opened) stats->Closed();
  if (fault) co_await httputil::HttpError(client, kInternalError, 500);
  io::CloseConn(&client);
  if (fault) LOG_ERROR("handleTunneling fault:", *fault);
}

asio::awaitable<PreparedUpstream> Proxy::openUpstream(const httputil::Request& request, net::Conn& client,
                                                      const zone::Auth& auth, ConnectionRecords& records) {
  PreparedUpstream upstream = co_await SelectHttpParentConn(request, client, auth);
  if (!upstream.err) {
    upstream.value->RegisterIn(*live_);
    records.stats.Up().fetch_add(upstream.tunnelUp, std::memory_order_relaxed);
    records.stats.Down().fetch_add(upstream.tunnelDown, std::memory_order_relaxed);
    co_return upstream;
  }
  records.Failed(upstream.cause, upstream.err.Text(), upstream.status);
  if (upstream.cause == FailureCause::UpstreamRefused &&
      upstreamRefusals_.Due(upstream.err.Text(), RefusalLog::Clock::now())) {
    LOG_ERROR(upstream.err.Text(), "(repeats within a minute are not logged)");
  }
  co_return upstream;
}

asio::awaitable<std::unique_ptr<net::Conn>> Proxy::openTunnel(net::Conn& client, const qor::Proxy::ItemConfig& item,
                                                              const std::string& localPort, ConnectionRecords& records,
                                                              bool& opened) {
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
    Result<httputil::Request> parsed =
        co_await httputil::NewHTTPRequest(client, kHttpHeadBufferSize, *this, head.octets);
    if (parsed.err) {
      records.current = records.log.Open(LoggedProtocol::Http, {});
      records.Failed(FailureCause::ClientHandshake, "HTTP request refused: " + parsed.err.Text());
      co_return nullptr;
    }
    request = std::move(parsed.value);
    credentials = request.UserAuth;
  } else {
    socks::ServerConn server = socks::NewServerConn(client, settings_.socksTimeout, *this, head.octets);
    if (Error err = co_await server.Handshake()) {
      records.current = records.log.Open(LoggedProtocol::Socks5, server.Target());
      records.Failed(FailureCause::ClientHandshake, "SOCKS5 handshake refused: " + err.Text());
      co_return nullptr;
    }
    request.Host = server.Target();
    credentials = server.ClientAuth();
  }

  const zone::Auth auth =
      GetProxyDomainAndAuthKey(remoteHost, localPort, item, credentials.Account, credentials.Password);
  records.log.SetSession(SessionOf(auth));
  records.current =
      head.isHTTP ? OpenEntry(records.log, request) : records.log.Open(LoggedProtocol::Socks5, request.Host);
  const bool plainRequests = head.isHTTP && !request.IsHTTPS() && !request.IsSNI && ForwardsRequests(auth);
  httputil::BodyFraming framing;
  if (plainRequests) {
    // Each request's end must be known before anything goes upstream: the next head follows it.
    if (head.err) {
      records.Failed(FailureCause::ClientHandshake, "HTTP request refused: " + head.err.Text());
      if (head.err.Text() == kHeadTooLarge) co_await RefuseRequest(client, kHeadTooLarge, 431);
      co_return nullptr;
    }
    Result<httputil::BodyFraming> bodyFraming = httputil::RequestBodyFraming(request.HeadBuf);
    if (bodyFraming.err) {
      records.Failed(FailureCause::ClientHandshake, "HTTP request refused: " + bodyFraming.err.Text());
      co_await RefuseRequest(client, bodyFraming.err.Text(), 400);
      co_return nullptr;
    }
    framing = bodyFraming.value;
    records.current.Moved(static_cast<std::int64_t>(request.HeadBuf.size()), 0);
  }
  PreparedUpstream upstream = co_await openUpstream(request, client, auth, records);
  if (upstream.err) {
    co_await httputil::HttpError(client, kConnectToProxyError, 502);
    co_return nullptr;
  }
  records.stats.Opened();
  opened = true;
  if (plainRequests) {
    co_return co_await forwardHttpRequests(client, std::move(upstream.value), std::move(request), framing, auth,
                                           records);
  }
  records.current.Moved(upstream.tunnelUp, upstream.tunnelDown);
  records.current.Answered(upstream.status);
  records.current.Relaying();
  co_return std::move(upstream.value);
}

}  // namespace qor::CommonTcp
