#include "upstream/tunnel.h"

#include "upstream/echo_host.h"
#include "upstream/relay.h"
#include "upstream/target_dialer.h"

namespace provsim {

awaitable<void> OpenTunnel(BufferedStream& client, const TargetAddress& target, const Admission& admission,
                           TunnelPlan plan, bool allow_any_target) {
  if (IsEchoHost(target)) {
    if (!IsEchoPort(target.port)) {
      co_await client.Write(plan.unreachable_answer, DeadlineIn(kMessageTimeout));
      co_return;
    }
    if (co_await client.Write(plan.success_answer, DeadlineIn(kMessageTimeout))) co_return;
    co_await ServeEcho(client, admission);
    co_return;
  }
  DialOutcome dialled = co_await DialTarget(target, allow_any_target);
  if (!dialled.socket) {
    const bool not_allowed = dialled.refusal == DialRefusal::kNotAllowed;
    co_await client.Write(not_allowed ? plan.not_allowed_answer : plan.unreachable_answer, DeadlineIn(kMessageTimeout));
    co_return;
  }
  BufferedStream upstream(std::move(*dialled.socket));
  if (co_await client.Write(plan.success_answer, DeadlineIn(kMessageTimeout))) co_return;
  if (co_await upstream.Write(client.TakePending(), DeadlineIn(kMessageTimeout))) co_return;
  co_await Relay(client.Socket(), upstream.Socket());
}

}  // namespace provsim
