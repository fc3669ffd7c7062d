#include "upstream/target_dialer.h"

#include "upstream/deadline.h"

namespace provsim {
namespace {

DialOutcome Refused(DialRefusal refusal, std::string error) { return {std::nullopt, refusal, std::move(error)}; }

}  // namespace

bool IsLoopback(const asio::ip::address& address) {
  // For an IPv6 address is_loopback() knows only ::1, so a mapped IPv4 address is unwrapped before
  // it is asked.
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).is_loopback();
  }
  return address.is_loopback();
}

awaitable<DialOutcome> DialTarget(const TargetAddress& target, bool allow_any_target) {
  const SteadyTime deadline = std::chrono::steady_clock::now() + kDialTimeout;
  const auto executor = co_await asio::this_coro::executor;
  tcp::resolver resolver(executor);
  auto resolved =
      co_await BeforeDeadline(resolver.async_resolve(target.host, std::to_string(target.port), kUseTuple), deadline);
  if (!resolved) co_return Refused(DialRefusal::kUnreachable, "resolving " + target.host + " timed out");
  auto& [resolve_error, endpoints] = *resolved;
  if (resolve_error) co_return Refused(DialRefusal::kUnreachable, resolve_error.message());

  std::string last_error = "target not allowed: " + target.ToString();
  bool any_allowed = false;
  for (const auto& entry : endpoints) {
    if (!allow_any_target && !IsLoopback(entry.endpoint().address())) continue;
    any_allowed = true;
    tcp::socket socket(executor);
    auto connected = co_await BeforeDeadline(socket.async_connect(entry.endpoint(), kUseTuple), deadline);
    if (!connected) co_return Refused(DialRefusal::kUnreachable, "connecting " + target.ToString() + " timed out");
    const auto& [connect_error] = *connected;
    if (!connect_error) co_return DialOutcome{std::move(socket), DialRefusal::kNone, {}};
    last_error = connect_error.message();
  }
  co_return Refused(any_allowed ? DialRefusal::kUnreachable : DialRefusal::kNotAllowed, last_error);
}

}  // namespace provsim
