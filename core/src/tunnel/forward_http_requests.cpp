// Plain-HTTP proxy requests on a kept-alive client connection: each request in turn is read,
// framed, sent upstream with the account's credentials and answered before the next is read, so
// that every request is authenticated and routed on its own.

#include <asio/experimental/awaitable_operators.hpp>
#include <utility>

#include "logging/log.h"
#include "protocol/httputil/body_framing.h"
#include "protocol/httputil/header_fields.h"
#include "protocol/httputil/http_error.h"
#include "tunnel/connection_records.h"
#include "tunnel/forwarded_head.h"
#include "tunnel/io/copy_body.h"
#include "tunnel/proxy_authorization.h"
#include "tunnel/read_http_head.h"
#include "tunnel/refuse_request.h"
#include "tunnel/tcp_proxy.h"
#include "util/net/io_error.h"
#include "util/net/read_full.h"

namespace qor::CommonTcp {

namespace {

using UpstreamConn = std::unique_ptr<net::Conn>;

// The answer when a kept upstream connection closed under a request that cannot go out again.
constexpr std::string_view kUpstreamClosed = "upstream closed the connection";

// The most of a request body held so that its request can go out a second time.
constexpr std::uint64_t kResendableBodyLimit = 64 * 1024;

// Methods whose request may reach the server twice with the effect of once.
bool IsIdempotent(std::string_view method) {
  return method == "GET" || method == "HEAD" || method == "OPTIONS" || method == "TRACE" || method == "PUT" ||
         method == "DELETE";
}

// Whether a request can be sent again on a fresh connection: an idempotent one whose body (if
// any) is short enough to be held, and not held back by its client until the server agrees to
// it ("Expect: 100-continue").
bool Resendable(const httputil::Request& request, const httputil::BodyFraming& framing) {
  if (!IsIdempotent(request.Method)) return false;
  if (framing.kind == httputil::BodyFraming::Kind::None) return true;
  if (framing.kind != httputil::BodyFraming::Kind::Length || framing.length > kResendableBodyLimit) return false;
  const Result<std::vector<httputil::HeaderField>> fields = httputil::ParseHeaderFields(
      std::string_view(reinterpret_cast<const char*>(request.HeadBuf.data()), request.HeadBuf.size()));
  return !fields.err && httputil::FieldValues(fields.value, "Expect").empty();
}

// Watches a kept upstream connection while its client is quiet: an upstream that shows anything
// then (its end, a reset, octets no request asked for) has closed the connection as upstreams do
// once it idles, and is closed here at once, so that the next request dials afresh. The watch is
// a readiness callback on the connections' own thread: waiting costs no coroutine, and the
// callback never runs while the handler uses the upstream.
class IdleUpstreamWatch {
 public:
  explicit IdleUpstreamWatch(net::Conn& upstream) : state_(std::make_shared<State>(State{&upstream})) {
    if (upstream.HasUnread()) {
      Ended(*state_);
      return;
    }
    upstream.Socket().async_wait(asio::socket_base::wait_read, [state = state_](const std::error_code& ec) {
      if (!ec) Ended(*state);
    });
  }
  ~IdleUpstreamWatch() { Stop(); }
  IdleUpstreamWatch(const IdleUpstreamWatch&) = delete;
  IdleUpstreamWatch& operator=(const IdleUpstreamWatch&) = delete;

  // The upstream is the caller's again (closed if it ended meanwhile).
  void Stop() {
    net::Conn* upstream = std::exchange(state_->upstream, nullptr);
    std::error_code ignored;
    if (upstream != nullptr && upstream->IsOpen()) upstream->Socket().cancel(ignored);
  }

 private:
  struct State {
    net::Conn* upstream;  // null once the watch has stopped
  };
  static void Ended(State& state) {
    if (state.upstream != nullptr) state.upstream->Close();
    state.upstream = nullptr;
  }

  std::shared_ptr<State> state_;
};

std::string_view AsText(const std::vector<std::uint8_t>& octets) {
  return {reinterpret_cast<const char*>(octets.data()), octets.size()};
}

// What one exchange of a request and its answer did.
struct ExchangeProgress {
  std::int64_t sent = 0;                          // request body octets written upstream
  std::int64_t received = 0;                      // answer octets written to the client
  bool answerBegan = false;                       // some octet of an answer came from upstream
  bool bodyFailed = false;                        // the request body could not be passed on whole
  RequestRecord::Clock::time_point answeredAt{};  // when the answer's first head had come
};

// The answer to a request made with `method`, passed from upstream to client unchanged:
// informational answers first, then the final one with its body. Its head tells the caller
// whether the connection goes on.
asio::awaitable<Result<httputil::ResponseHead>> PassResponse(net::Conn& client, net::Conn& upstream, std::string method,
                                                             ExchangeProgress& progress) {
  for (;;) {
    const Head head = co_await readHttpHead(upstream, HeadMode::HttpOnly);
    if (!head.octets.empty()) progress.answerBegan = true;
    if (head.err) co_return Result<httputil::ResponseHead>{{}, head.err};
    if (progress.answeredAt == RequestRecord::Clock::time_point{}) progress.answeredAt = RequestRecord::Clock::now();
    Result<httputil::ResponseHead> response = httputil::ParseResponseHead(AsText(head.octets), method);
    if (response.err) co_return response;
    // After "101 Switching Protocols" the connection is no longer HTTP: the caller relays it.
    const httputil::BodyFraming framing =
        response.value.status == 101 ? httputil::BodyFraming{} : response.value.framing;
    if (Error err = co_await io::CopyBody(client, upstream, framing, head.octets, progress.received)) {
      co_return Result<httputil::ResponseHead>{{}, std::move(err)};
    }
    if (response.value.status >= 200 || response.value.status == 101) co_return response;
  }
}

// The request's body to upstream while its answer comes back: a server may answer
// "100 Continue" before the body is sent, or answer early and close. A failure on either side
// closes the upstream, and stops a body read still waiting on the client, whose connection stays
// open so that it can still be told what happened.
asio::awaitable<Result<httputil::ResponseHead>> Exchange(net::Conn& client, net::Conn& upstream,
                                                         httputil::BodyFraming framing, const std::string& method,
                                                         ExchangeProgress& progress) {
  using namespace asio::experimental::awaitable_operators;
  if (framing.kind == httputil::BodyFraming::Kind::None) {
    co_return co_await PassResponse(client, upstream, method, progress);
  }
  bool bodyDone = false;
  const auto body = [&]() -> asio::awaitable<Error> {
    Error err = co_await io::CopyBody(upstream, client, framing, {}, progress.sent);
    bodyDone = true;
    progress.bodyFailed = static_cast<bool>(err);
    if (err) upstream.Close();
    co_return err;
  };
  const auto answer = [&]() -> asio::awaitable<Result<httputil::ResponseHead>> {
    Result<httputil::ResponseHead> response = co_await PassResponse(client, upstream, method, progress);
    if (response.err) {
      upstream.Close();
      std::error_code ignored;
      if (!bodyDone) client.Socket().cancel(ignored);
    }
    co_return response;
  };
  auto [bodyError, response] = co_await (body() && answer());
  if (bodyError && !response.err) response.err = std::move(bodyError);
  co_return response;
}

// Takes the body of a resendable request off the client when it has a length, so that the
// request can be sent twice; `framing` then says nothing is left to pass on.
asio::awaitable<Error> HoldBody(net::Conn& client, httputil::BodyFraming& framing, std::vector<std::uint8_t>& body,
                                net::TimePoint until) {
  body.clear();
  if (framing.kind != httputil::BodyFraming::Kind::Length) co_return Error();
  body.resize(framing.length);
  client.SetReadDeadline(until);
  const std::error_code ec = co_await net::ReadFull(client, body);
  client.SetReadDeadline(net::kNoDeadline);
  if (ec) co_return Error(net::ErrorText(ec));
  framing = httputil::BodyFraming{};
  co_return Error();
}

}  // namespace

asio::awaitable<PreparedUpstream> Proxy::sendRequest(net::Conn& client, std::unique_ptr<net::Conn> upstream,
                                                     const httputil::Request& request,
                                                     const std::vector<std::uint8_t>& heldBody,
                                                     const std::string& authorization, const zone::Auth& auth,
                                                     ConnectionRecords& records) {
  if (upstream) {
    const std::vector<std::uint8_t> head = ForwardedHead(request.HeadBuf, authorization);
    // A failed write shows in the answer's read, as a request lost on a closing connection.
    (void)co_await upstream->WriteAll(head);
    records.stats.Up().fetch_add(static_cast<std::int64_t>(head.size()), std::memory_order_relaxed);
  } else {
    PreparedUpstream dialed = co_await openUpstream(request, client, auth, records);
    if (dialed.err) co_return dialed;
    upstream = std::move(dialed.value);
  }
  if (!heldBody.empty()) {
    (void)co_await upstream->WriteAll(heldBody);
    records.stats.Up().fetch_add(static_cast<std::int64_t>(heldBody.size()), std::memory_order_relaxed);
  }
  co_return PreparedUpstream{.value = std::move(upstream)};
}

asio::awaitable<std::unique_ptr<net::Conn>> Proxy::forwardHttpRequests(net::Conn& client, UpstreamConn upstream,
                                                                       httputil::Request request,
                                                                       httputil::BodyFraming framing,
                                                                       const zone::Auth& auth,
                                                                       ConnectionRecords& records) {
  const std::string authorization =
      auth.ProxyServiceType == "http" ? ProxyAuthorizationLine(auth.ProxyName, auth.ProxyPassword) : std::string();
  std::string target = request.Host;  // where a SOCKS5 upstream leads
  std::int64_t sent = 0;
  std::int64_t received = 0;
  bool reused = false;      // the request went out on a connection an earlier request used
  bool resendable = false;  // and it may go out once more
  std::vector<std::uint8_t> heldBody;
  UpstreamConn relayed;
  for (;;) {
    // Counted per request, so the port's rates move while a kept-alive connection goes on.
    ExchangeProgress progress;
    Result<httputil::ResponseHead> response = co_await Exchange(client, *upstream, framing, request.Method, progress);
    sent += progress.sent;
    received += progress.received;
    records.stats.Up().fetch_add(progress.sent, std::memory_order_relaxed);
    records.stats.Down().fetch_add(progress.received, std::memory_order_relaxed);
    records.current.Moved(progress.sent, progress.received);
    if (response.err) {
      // A kept connection the upstream closed just as this request went out: no octet of an
      // answer came, so the request is sent once more on a fresh connection when it may be, and
      // otherwise the client learns why it has no answer.
      if (!reused || progress.answerBegan || progress.bodyFailed) break;
      if (resendable) {
        UpstreamConn fresh;  // a named one: GCC 12 mishandles temporaries in co_await's operands
        PreparedUpstream resent =
            co_await sendRequest(client, std::move(fresh), request, heldBody, authorization, auth, records);
        if (resent.err) {
          co_await httputil::HttpError(client, kConnectToProxyError, 502);
          break;
        }
        upstream = std::move(resent.value);
        reused = false;
        continue;
      }
      records.Failed(FailureCause::UpstreamRefused,
                     "upstream " + auth.ProxyUrl + " closed the connection under a request");
      co_await RefuseRequest(client, kUpstreamClosed, 502);
      break;
    }
    records.current.Answered(response.value.status, progress.answeredAt);
    if (response.value.status == 407) {
      // The upstream refused the request's credentials; the client has its answer as it came.
      records.Failed(FailureCause::UpstreamRefused, "upstream " + auth.ProxyUrl + " refused: 407");
    }
    if (response.value.status == 101) {
      relayed = std::move(upstream);  // the request's entry goes on with the relay
      records.current.Relaying();
      break;
    }
    records.current.Ended();
    if (!response.value.keepsAlive || response.value.framing.kind == httputil::BodyFraming::Kind::UntilClose) break;

    IdleUpstreamWatch idleWatch(*upstream);
    client.SetReadDeadline(net::Clock::now() + settings_.headReadTimeout);
    const Head head = co_await readHttpHead(client, HeadMode::HttpOnly);
    client.SetReadDeadline(net::kNoDeadline);
    idleWatch.Stop();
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
      records.Next(records.log.Open(LoggedProtocol::Connect, request.Host));
      PreparedUpstream tunnel = co_await openUpstream(request, client, auth, records);
      if (tunnel.err) {
        co_await httputil::HttpError(client, kConnectToProxyError, 502);
      } else {
        records.current.Moved(tunnel.tunnelUp, tunnel.tunnelDown);
        records.current.Answered(tunnel.status);
        records.current.Relaying();
      }
      relayed = std::move(tunnel.value);
      break;
    }
    const Result<httputil::BodyFraming> nextFraming = httputil::RequestBodyFraming(request.HeadBuf);
    if (nextFraming.err) {
      co_await RefuseRequest(client, nextFraming.err.Text(), 400);
      break;
    }
    framing = nextFraming.value;
    records.Next(records.log.Open(LoggedProtocol::Http, request.Host, request.Method, request.hostOrURL));
    records.current.Moved(static_cast<std::int64_t>(request.HeadBuf.size()), 0);
    resendable = Resendable(request, framing);
    heldBody.clear();
    if (resendable) {
      const Error unread = co_await HoldBody(client, framing, heldBody, net::Clock::now() + settings_.headReadTimeout);
      if (unread) break;
      records.current.Moved(static_cast<std::int64_t>(heldBody.size()), 0);
    }
    // A SOCKS5 upstream leads to one target: another host needs a tunnel of its own.
    reused = upstream->IsOpen() && (auth.ProxyServiceType != "socks" || request.Host == target);
    UpstreamConn kept;
    if (reused) {
      kept = std::move(upstream);
    } else {
      upstream->Close();
    }
    PreparedUpstream sentOn =
        co_await sendRequest(client, std::move(kept), request, heldBody, authorization, auth, records);
    if (sentOn.err) {
      co_await httputil::HttpError(client, kConnectToProxyError, 502);
      break;
    }
    upstream = std::move(sentOn.value);
    target = request.Host;
  }
  LOG_DEBUG(sent + received);
  if (upstream) upstream->Close();
  co_return relayed;
}

}  // namespace qor::CommonTcp
