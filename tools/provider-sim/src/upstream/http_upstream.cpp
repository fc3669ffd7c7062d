#include "upstream/http_upstream.h"

#include "upstream/basic_auth.h"
#include "upstream/http_answer.h"
#include "upstream/tunnel.h"

namespace provsim {
namespace {

constexpr std::size_t kMaxHead = 64 * 1024;

struct HttpTarget {
  TargetAddress address;
  TunnelPlan plan;
};

// Where the request goes and how the tunnel starts: CONNECT answers 200 first; a forwarded
// request travels on to the target without the proxy's own header fields.
qor::Result<HttpTarget> TargetOf(const HttpHead& head) {
  HttpTarget target;
  if (head.method == "CONNECT") {
    auto address = ParseHostPort(head.target);
    if (address.err) return {{}, address.err};
    target.address = std::move(address.value);
    target.plan.success_answer = std::string(kConnectEstablished);
    return {std::move(target), {}};
  }
  auto uri = ParseAbsoluteHttpUri(head.target);
  if (uri.err) return {{}, uri.err};
  target.address = std::move(uri.value.target);
  target.plan.first_octets = RewriteHttpHead(head, uri.value.origin_form, {"Proxy-Authorization", "Proxy-Connection"});
  target.plan.first_request = head;
  return {std::move(target), {}};
}

}  // namespace

awaitable<void> ServeHttpClient(BufferedStream& client, std::uint16_t port, UpstreamContext context) {
  auto head_text = co_await client.ReadHead(kMaxHead, DeadlineIn(kMessageTimeout));
  if (head_text.err) {
    if (head_text.err.Text() == "head too large") {
      co_await client.Write(HttpRefusal(431, "Request Header Fields Too Large", "head too large"),
                            DeadlineIn(kMessageTimeout));
    }
    co_return;
  }
  auto head = ParseHttpHead(head_text.value);
  if (head.err) {
    co_await client.Write(HttpRefusal(400, "Bad Request", head.err.Text()), DeadlineIn(kMessageTimeout));
    co_return;
  }
  auto target = TargetOf(head.value);
  if (target.err) {
    co_await client.Write(HttpRefusal(400, "Bad Request", target.err.Text()), DeadlineIn(kMessageTimeout));
    co_return;
  }
  UpstreamRequest request{port, "http", head.value.method, {}, {}, target.value.address.ToString()};
  const auto credentials = ParseBasicAuthorization(head.value.Header("Proxy-Authorization").value_or(""));
  if (!credentials) {
    context.gate.RecordRefusal(request, qor::Error("no credentials"));
    co_await client.Write(ProxyAuthRequired("no credentials"), DeadlineIn(kMessageTimeout));
    co_return;
  }
  request.username = credentials->username;
  request.password = credentials->password;
  auto admission = context.gate.Admit(request);
  if (admission.err) {
    co_await client.Write(ProxyAuthRequired(admission.err.Text()), DeadlineIn(kMessageTimeout));
    co_return;
  }
  TunnelPlan& plan = target.value.plan;
  plan.not_allowed_answer = HttpRefusal(403, "Forbidden", "target not allowed: " + request.target);
  plan.unreachable_answer = HttpRefusal(502, "Bad Gateway", "cannot reach " + request.target);
  co_await OpenTunnel(client, target.value.address, admission.value, std::move(plan), context.allow_any_target);
}

}  // namespace provsim
