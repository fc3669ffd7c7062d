/*
 * Serves one HTTP client from its first head onwards. Anything but CONNECT goes to
 * ServeForwardedRequests, which may hand back a later CONNECT, so a tunnel can start at once or
 * after forwarded requests. ServeConnect parses the target, has the request admitted, and only
 * then gives OpenTunnel an answer for each outcome.
 */
#include "upstream/http_upstream.h"

#include "upstream/forwarded_requests.h"
#include "upstream/http_admission.h"
#include "upstream/http_answer.h"
#include "upstream/http_request_reader.h"
#include "upstream/tunnel.h"

namespace provsim {
namespace {

// CONNECT: answered 200 once the target is reached, then a tunnel.
awaitable<void> ServeConnect(BufferedStream& client, std::uint16_t port, UpstreamContext& context,
                             const HttpHead& head) {
  auto address = ParseHostPort(head.target);
  if (address.err) {
    co_await client.Write(HttpRefusal(400, "Bad Request", address.err.Text()), DeadlineIn(kMessageTimeout));
    co_return;
  }
  // Rebuilt from the parsed parts, so the gate and the refusal texts show the same form.
  const std::string target = address.value.ToString();
  auto admission = co_await AdmitHttpRequest(client, context.gate, port, head, target);
  if (!admission) co_return;
  TunnelPlan plan;
  plan.success_answer = std::string(kConnectEstablished);
  plan.not_allowed_answer = HttpRefusal(403, "Forbidden", "target not allowed: " + target);
  plan.unreachable_answer = HttpRefusal(502, "Bad Gateway", "cannot reach " + target);
  co_await OpenTunnel(client, address.value, *admission, std::move(plan), context.allow_any_target);
}

}  // namespace

awaitable<void> ServeHttpClient(BufferedStream& client, std::uint16_t port, UpstreamContext context) {
  std::optional<HttpHead> head = co_await ReadRequestHead(client);
  if (head && head->method != "CONNECT") {
    head = co_await ServeForwardedRequests(client, port, context, std::move(*head));
  }
  // `head` is empty here when reading failed or the forwarded requests ended without a CONNECT.
  if (head) co_await ServeConnect(client, port, context, *head);
}

}  // namespace provsim
