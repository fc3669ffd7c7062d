// Plain-HTTP proxy requests on a kept-alive client connection: each request in turn is read,
// framed, sent upstream with the account's credentials and answered before the next is read, so
// that every request is authenticated and routed on its own.

#include <asio/experimental/awaitable_operators.hpp>

#include "logging/log.h"
#include "protocol/httputil/body_framing.h"
#include "protocol/httputil/http_error.h"
#include "tunnel/forwarded_head.h"
#include "tunnel/io/copy_body.h"
#include "tunnel/proxy_authorization.h"
#include "tunnel/read_http_head.h"
#include "tunnel/refuse_request.h"
#include "tunnel/tcp_proxy.h"
#include "util/net/io_error.h"

namespace qor::CommonTcp {

namespace {

using UpstreamConn = std::unique_ptr<net::Conn>;

std::string_view AsText(const std::vector<std::uint8_t>& octets) {
  return {reinterpret_cast<const char*>(octets.data()), octets.size()};
}

// Both connections end when either side fails, so that the other direction's wait ends too.
void CloseBoth(net::Conn& a, net::Conn& b) {
  a.Close();
  b.Close();
}

// The answer to a request made with `method`, passed from upstream to client unchanged:
// informational answers first, then the final one with its body. Its head tells the caller
// whether the connection goes on.
asio::awaitable<Result<httputil::ResponseHead>> PassResponse(net::Conn& client, net::Conn& upstream,
                                                             std::string method, std::int64_t& copied) {
  for (;;) {
    const Head head = co_await readHttpHead(upstream, HeadMode::HttpOnly);
    if (head.err) co_return Result<httputil::ResponseHead>{{}, head.err};
    Result<httputil::ResponseHead> response = httputil::ParseResponseHead(AsText(head.octets), method);
    if (response.err) co_return response;
    // After "101 Switching Protocols" the connection is no longer HTTP: the caller relays it.
    const httputil::BodyFraming framing = response.value.status == 101 ? httputil::BodyFraming{} : response.value.framing;
    if (Error err = co_await io::CopyBody(client, upstream, framing, head.octets, copied)) {
      co_return Result<httputil::ResponseHead>{{}, std::move(err)};
    }
    if (response.value.status >= 200 || response.value.status == 101) co_return response;
  }
}

// The request's body to upstream while its answer comes back: a server may answer
// "100 Continue" before the body is sent, or answer early and close.
asio::awaitable<Result<httputil::ResponseHead>> Exchange(net::Conn& client, net::Conn& upstream,
                                                         httputil::BodyFraming framing, const std::string& method,
                                                         std::int64_t& sent, std::int64_t& received) {
  using namespace asio::experimental::awaitable_operators;
  if (framing.kind == httputil::BodyFraming::Kind::None) {
    co_return co_await PassResponse(client, upstream, method, received);
  }
  const auto body = [&]() -> asio::awaitable<Error> {
    Error err = co_await io::CopyBody(upstream, client, framing, {}, sent);
    if (err) CloseBoth(client, upstream);
    co_return err;
  };
  const auto answer = [&]() -> asio::awaitable<Result<httputil::ResponseHead>> {
    Result<httputil::ResponseHead> response = co_await PassResponse(client, upstream, method, received);
    if (response.err) CloseBoth(client, upstream);
    co_return response;
  };
  auto [bodyError, response] = co_await (body() && answer());
  if (bodyError && !response.err) response.err = std::move(bodyError);
  co_return response;
}

}  // namespace

asio::awaitable<std::unique_ptr<net::Conn>> Proxy::forwardHttpRequests(net::Conn& client, UpstreamConn upstream,
                                                                        httputil::Request request,
                                                                        httputil::BodyFraming framing,
                                                                        const zone::Auth& auth, PortStats& stats) {
  const std::string authorization =
      auth.ProxyServiceType == "http" ? ProxyAuthorizationLine(auth.ProxyName, auth.ProxyPassword) : std::string();
  std::string target = request.Host;  // where a SOCKS5 upstream leads
  std::int64_t sent = 0;
  std::int64_t received = 0;
  UpstreamConn relayed;
  for (;;) {
    // Counted per request, so the port's rates move while a kept-alive connection goes on.
    std::int64_t sentNow = 0;
    std::int64_t receivedNow = 0;
    Result<httputil::ResponseHead> response =
        co_await Exchange(client, *upstream, framing, request.Method, sentNow, receivedNow);
    sent += sentNow;
    received += receivedNow;
    stats.Up().fetch_add(sentNow, std::memory_order_relaxed);
    stats.Down().fetch_add(receivedNow, std::memory_order_relaxed);
    if (response.err) break;
    if (response.value.status == 407) {
      // The upstream refused the request's credentials; the client has its answer as it came.
      stats.Failed(FailureCause::UpstreamRefused, "upstream " + auth.ProxyUrl + " refused: 407");
    }
    if (response.value.status == 101) {
      relayed = std::move(upstream);
      break;
    }
    if (!response.value.keepsAlive || response.value.framing.kind == httputil::BodyFraming::Kind::UntilClose) break;

    client.SetReadDeadline(net::Clock::now() + settings_.headReadTimeout);
    const Head head = co_await readHttpHead(client, HeadMode::HttpOnly);
    client.SetReadDeadline(net::kNoDeadline);
    if (head.err) {
      if (head.err.Text() == kHeadTooLarge) co_await RefuseRequest(client, kHeadTooLarge, 431);
      break;
    }
    Result<httputil::Request> next = httputil::ParseHTTPRequest(head.octets, client.RemoteAddress(), *this);
    if (next.err) {
      if (next.value.answer) co_await httputil::HttpError(client, next.value.answer->message, next.value.answer->code);
      break;
    }
    request = std::move(next.value);
    if (request.IsHTTPS()) {
      // A tunnel after plain requests: prepared afresh, then relayed like any other.
      upstream->Close();
      PreparedUpstream tunnel = co_await openUpstream(request, client, auth, stats);
      if (tunnel.err) co_await httputil::HttpError(client, kConnectToProxyError, 502);
      relayed = std::move(tunnel.value);
      break;
    }
    const Result<httputil::BodyFraming> nextFraming = httputil::RequestBodyFraming(request.HeadBuf);
    if (nextFraming.err) {
      co_await RefuseRequest(client, nextFraming.err.Text(), 400);
      break;
    }
    framing = nextFraming.value;
    if (auth.ProxyServiceType == "socks" && request.Host != target) {
      // A SOCKS5 upstream leads to one target: another host needs a tunnel of its own.
      upstream->Close();
      PreparedUpstream dialed = co_await openUpstream(request, client, auth, stats);
      if (dialed.err) {
        co_await httputil::HttpError(client, kConnectToProxyError, 502);
        break;
      }
      upstream = std::move(dialed.value);
      target = request.Host;
    } else if (const std::error_code ec =
                   co_await upstream->WriteAll(ForwardedHead(request.HeadBuf, authorization))) {
      break;
    }
  }
  LOG_DEBUG(sent + received);
  if (upstream) upstream->Close();
  co_return relayed;
}

}  // namespace qor::CommonTcp
