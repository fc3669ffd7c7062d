#include "upstream/forwarded_requests.h"

#include "upstream/echo_host.h"
#include "upstream/http_admission.h"
#include "upstream/http_answer.h"
#include "upstream/http_body.h"
#include "upstream/http_request_reader.h"
#include "upstream/relay.h"
#include "upstream/target_address.h"
#include "upstream/target_dialer.h"

namespace provsim {
namespace {

// The address is stored with the stream so that a later request can tell whether this connection
// leads to its target.
struct OpenTarget {
  TargetAddress address;
  BufferedStream stream;
};

// How a passed answer leaves the two connections; Exchange turns it into keeping, dropping or
// relaying.
enum class AnswerEnd { kKeepTarget, kDropTarget, kSwitchedProtocols, kClientGone };

// Tells the client why its request goes no further; the connection then ends.
awaitable<bool> Refuse(BufferedStream& client, int status, std::string_view reason, const std::string& text) {
  // The write's own error is ignored, since the connection ends either way.
  co_await client.Write(HttpRefusal(status, reason, text), DeadlineIn(kMessageTimeout));
  co_return false;
}

// The target's answer to a request made with `method`, passed on whole after any informational
// answers. An error means nothing of the final answer reached the client.
awaitable<qor::Result<AnswerEnd>> PassAnswer(BufferedStream& target, BufferedStream& client, std::string_view method) {
  for (;;) {
    auto text = co_await target.ReadHead(kMaxHttpHead, DeadlineIn(kMessageTimeout));
    if (text.err) co_return qor::Result<AnswerEnd>{{}, text.err};
    auto head = ParseHttpResponseHead(text.value);
    if (head.err) co_return qor::Result<AnswerEnd>{{}, head.err};
    // The request method matters because an answer to HEAD has no body, whatever length its
    // headers give.
    auto framing = ResponseBodyFraming(head.value, method);
    if (framing.err) co_return qor::Result<AnswerEnd>{{}, framing.err};
    auto body = co_await ReadBody(target, framing.value, DeadlineIn(kMessageTimeout));
    if (body.err) co_return qor::Result<AnswerEnd>{{}, body.err};
    // Head and body go out together once the body is complete, so a target failing midway has sent
    // the client nothing of this answer and Exchange may still retry or refuse.
    if (co_await client.Write(text.value + body.value, DeadlineIn(kMessageTimeout))) {
      co_return qor::Result<AnswerEnd>{AnswerEnd::kClientGone, {}};
    }
    if (head.value.status == 101) co_return qor::Result<AnswerEnd>{AnswerEnd::kSwitchedProtocols, {}};
    // Statuses below 200, apart from 101, are informational: a 100 is passed on and the loop reads
    // the next head, while a 204 ends it.
    if (head.value.status >= 200) {
      // A body that runs until the close uses up the target's connection, even if the headers ask
      // to keep it.
      const bool keep = head.value.KeepsAlive() && framing.value.kind != BodyFraming::Kind::kUntilClose;
      co_return qor::Result<AnswerEnd>{keep ? AnswerEnd::kKeepTarget : AnswerEnd::kDropTarget, {}};
    }
  }
}

// The target's connection for this request: the open one when it leads there, else a new one.
awaitable<std::optional<std::string>> Connect(std::optional<OpenTarget>& target, const TargetAddress& address,
                                              bool allow_any_target, BufferedStream& client) {
  // An empty result means the target is ready; otherwise the client has already been told why and
  // the caller must not answer again.
  if (target && target->address.ToString() == address.ToString()) co_return std::nullopt;
  // The old connection is closed before dialling, so a failed dial leaves no target behind.
  target.reset();
  DialOutcome dialled = co_await DialTarget(address, allow_any_target);
  if (dialled.socket) {
    target.emplace(OpenTarget{address, BufferedStream(std::move(*dialled.socket))});
    co_return std::nullopt;
  }
  if (dialled.refusal == DialRefusal::kNotAllowed) {
    co_await Refuse(client, 403, "Forbidden", "target not allowed: " + address.ToString());
  } else {
    co_await Refuse(client, 502, "Bad Gateway", "cannot reach " + address.ToString());
  }
  co_return dialled.error;
}

// Sends one request with its body to the target and passes the answer back. A kept target that
// closed while idle is dialled again once.
awaitable<bool> Exchange(BufferedStream& client, std::optional<OpenTarget>& target, const AbsoluteUri& uri,
                         bool allow_any_target, const std::string& request, std::string_view method) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Must be worked out before Connect, after which the target matches the address whether it was
    // reused or newly dialled.
    const bool reused = target && target->address.ToString() == uri.target.ToString();
    if (co_await Connect(target, uri.target, allow_any_target, client)) co_return false;
    qor::Result<AnswerEnd> end{{}, co_await target->stream.Write(request, DeadlineIn(kMessageTimeout))};
    if (!end.err) end = co_await PassAnswer(target->stream, client, method);
    if (end.err) {
      target.reset();
      // Only a reused connection earns a second try. The reset above makes the next pass dial
      // anew, so reused is then false and another failure ends in the 502.
      if (reused) continue;
      co_return co_await Refuse(client, 502, "Bad Gateway", "no answer from " + uri.target.ToString());
    }
    switch (end.value) {
      case AnswerEnd::kKeepTarget:
        co_return true;
      case AnswerEnd::kDropTarget:
        // The client received the target's head unchanged, so it expects a close too; a body
        // without a length ends for the client only when its connection closes.
        target.reset();
        co_return false;
      case AnswerEnd::kSwitchedProtocols:
        // Octets read ahead on either side are handed over first, because the relay works on the
        // bare sockets and would not see what the buffers hold.
        if (!co_await target->stream.Write(client.TakePending(), DeadlineIn(kMessageTimeout)) &&
            !co_await client.Write(target->stream.TakePending(), DeadlineIn(kMessageTimeout))) {
          co_await Relay(client.Socket(), target->stream.Socket());
        }
        co_return false;
      case AnswerEnd::kClientGone:
        co_return false;
    }
  }
  co_return false;
}

// One request; true when the connection carries on to the next.
awaitable<bool> ForwardRequest(BufferedStream& client, std::uint16_t port, UpstreamContext& context,
                               const HttpHead& request, std::optional<OpenTarget>& target) {
  auto uri = ParseAbsoluteHttpUri(request.target);
  if (uri.err) co_return co_await Refuse(client, 400, "Bad Request", uri.err.Text());
  auto framing = RequestBodyFraming(request);
  if (framing.err) co_return co_await Refuse(client, 400, "Bad Request", framing.err.Text());
  const std::string address = uri.value.target.ToString();
  auto admission = co_await AdmitHttpRequest(client, context.gate, port, request, address);
  if (!admission) co_return false;
  if (IsEchoHost(uri.value.target)) {
    if (!IsEchoPort(uri.value.target.port))
      co_return co_await Refuse(client, 502, "Bad Gateway", "cannot reach " + address);
    co_return co_await AnswerEcho(client, *admission, request);
  }
  auto body = co_await ReadBody(client, framing.value, DeadlineIn(kMessageTimeout));
  if (body.err) co_return co_await Refuse(client, 400, "Bad Request", body.err.Text());
  const std::string outgoing =
      RewriteHttpHead(request, uri.value.origin_form, {"Proxy-Authorization", "Proxy-Connection"}) + body.value;
  const bool carries_on =
      co_await Exchange(client, target, uri.value, context.allow_any_target, outgoing, request.method);
  co_return carries_on&& request.KeepsAlive();
}

// Waits for the next request on a kept connection no longer than the idle time, then closes it
// as real upstreams do; false when the connection ends here.
awaitable<bool> NextRequestComes(BufferedStream& client, UpstreamContext& context) {
  if (!client.Pending().empty()) co_return true;
  const SteadyTime idleUntil = DeadlineIn(context.idle_close);
  if (!co_await client.Fill(idleUntil)) co_return true;
  if (std::chrono::steady_clock::now() >= idleUntil) context.gate.RecordIdleClose();
  co_return false;
}

}  // namespace

awaitable<std::optional<HttpHead>> ServeForwardedRequests(BufferedStream& client, std::uint16_t port,
                                                          UpstreamContext context, HttpHead first) {
  std::optional<OpenTarget> target;
  std::optional<HttpHead> request = std::move(first);
  while (request && request->method != "CONNECT") {
    if (!co_await ForwardRequest(client, port, context, *request, target)) co_return std::nullopt;
    if (!co_await NextRequestComes(client, context)) co_return std::nullopt;
    request = co_await ReadRequestHead(client);
  }
  co_return request;
}

}  // namespace provsim
