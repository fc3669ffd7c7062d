#include "tunnel_runner.h"

#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <optional>
#include <random>
#include <vector>

#include "return_check.h"
#include "tunnel_client.h"
#include "tunnel_head.h"

namespace qor::soak {

namespace {

using asio::ip::tcp;
using namespace std::chrono_literals;
constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);

enum class Stage { Connecting, Handshaking, Relaying };

// Where the tunnel is and when an octet last moved, for the watchdog.
struct Progress {
  Stage stage = Stage::Connecting;
  Clock::time_point lastMoved = Clock::now();

  void Moved() { lastMoved = Clock::now(); }
};

// The client's connection and the timer of its pauses; Abort ends whatever either waits on.
struct TunnelIo {
  tcp::socket socket;
  asio::steady_timer pause;
  Progress& progress;

  void Abort(bool reset) {
    std::error_code ignored;
    if (reset) socket.set_option(tcp::socket::linger(true, 0), ignored);
    socket.close(ignored);
    pause.cancel();
  }
};

struct WriterResult {
  bool done = false;      // everything planned was sent (and the sending side shut, for ClientFin)
  bool vanished = false;  // the client went as planned
};

bool Vanishes(Behaviour behaviour) {
  return behaviour == Behaviour::VanishReset || behaviour == Behaviour::VanishClose;
}

bench::TunnelPlan PlanFor(const TunnelScript& script, const TunnelContext& context) {
  bench::TunnelPlan plan;
  plan.proxy = tcp::endpoint(context.proxyHost, script.port);
  const asio::ip::address target = script.fault == bench::UpstreamFault::None
                                       ? asio::ip::address(asio::ip::make_address_v4("127.0.0.1"))
                                       : asio::ip::address(bench::FaultAddress(script.fault));
  plan.target = tcp::endpoint(target, context.targetPort);
  plan.kind = script.protocol;
  plan.user = "soak";
  plan.password = "soak";
  if (script.behaviour == Behaviour::SlowHead) plan.headOctetGap = context.slowGap;
  return plan;
}

// What should come back: the echo of the client's stream, or the target's own stream.
Expected ExpectedBack(const TunnelScript& script, const TunnelStreams& streams) {
  if (script.fault == bench::UpstreamFault::Stall) return {&streams.down, 0, true};
  switch (script.mode) {
    case TargetMode::Echo:
      return {&streams.up, script.up, false};
    case TargetMode::Duplex:
      return {&streams.down, script.down, false};
    case TargetMode::SendThenFin:
    case TargetMode::ReadToEnd:
      return {&streams.down, script.down, true};
  }
  return {&streams.up, script.up, false};
}

// Sends the client's stream in writes of random size with pauses between them; a vanishing
// client stops part way and drops the connection; a half-closing one shuts its sending side.
asio::awaitable<void> Writer(TunnelIo& io, const TunnelScript& script, const Stream& up, WriterResult& result) {
  if (script.fault == bench::UpstreamFault::Stall) {  // waits for the answer that never comes
    result.done = true;
    co_return;
  }
  std::mt19937_64 random(Mix(script.id ^ 0x3717e));
  const std::uint64_t limit = Vanishes(script.behaviour) ? script.vanishAt : script.up;
  std::vector<std::uint8_t> buffer(script.chunkMax);
  std::uint64_t sent = 0;
  while (sent < limit) {
    const std::uint64_t size = std::uniform_int_distribution<std::uint64_t>(256, script.chunkMax)(random);
    const std::size_t n = static_cast<std::size_t>(std::min(size, limit - sent));
    up.Fill(sent, std::span(buffer.data(), n));
    auto [ec, written] = co_await asio::async_write(io.socket, asio::buffer(buffer.data(), n), kTuple);
    if (ec) co_return;
    io.progress.Moved();
    sent += n;
    if (script.thinkMax.count() > 0 && sent < limit) {
      io.pause.expires_after(
          std::chrono::milliseconds(std::uniform_int_distribution<std::int64_t>(0, script.thinkMax.count())(random)));
      auto [pauseError] = co_await io.pause.async_wait(kTuple);
      if (pauseError) co_return;
    }
  }
  if (Vanishes(script.behaviour)) {
    io.Abort(script.behaviour == Behaviour::VanishReset);
    result.vanished = true;
    co_return;
  }
  if (script.behaviour == Behaviour::ClientFin) {
    std::error_code ec;
    io.socket.shutdown(tcp::socket::shutdown_send, ec);
    if (ec) co_return;
  }
  result.done = true;
}

// Reads and checks what comes back until all of it has (or the end, where the end is part of the
// plan). Anything short of that stops the writer too.
asio::awaitable<void> Reader(TunnelIo& io, ReturnCheck& check, std::string early, bool& endedByReset) {
  check.Take(std::span(reinterpret_cast<const std::uint8_t*>(early.data()), early.size()));
  std::vector<std::uint8_t> buffer(64 * 1024);
  while (!check.Failed() && !check.Complete()) {
    auto [ec, n] = co_await io.socket.async_read_some(asio::buffer(buffer), kTuple);
    if (n > 0) {
      io.progress.Moved();
      check.Take(std::span(buffer.data(), n));
    }
    if (ec) {
      check.End(ec == asio::error::eof);
      endedByReset = ec == asio::error::connection_reset;
      break;
    }
  }
  if (!check.Complete()) io.Abort(false);
}

Ending Decide(const TunnelScript& script, const WriterResult& writer, const ReturnCheck& check) {
  if (check.Failed()) return Ending::Mismatch;
  if (writer.vanished) return Ending::Vanished;
  if (check.InBandError()) return Ending::InBand502;
  // A half-closing client is done when the end comes in order; whether the target's answer came
  // before it is counted apart.
  const bool backDone = script.mode == TargetMode::ReadToEnd ? check.EndedInOrder() : check.Complete();
  return writer.done && backDone ? Ending::Completed : Ending::EndedEarly;
}

asio::awaitable<void> Relay(TunnelIo& io, const TunnelScript& script, std::string early, std::uint64_t runSeed,
                            ClientOutcome& out) {
  using namespace asio::experimental::awaitable_operators;
  const TunnelStreams streams = StreamsOf(runSeed, script.id);
  ReturnCheck check(ExpectedBack(script, streams));
  if (script.fault != bench::UpstreamFault::Stall) {
    const auto head = EncodeHead({script.id, script.mode, script.up, script.down});
    auto [ec, n] = co_await asio::async_write(io.socket, asio::buffer(head), kTuple);
    if (ec) {
      out.ending = Ending::EndedEarly;
      co_return;
    }
  }
  WriterResult writer;
  co_await (Writer(io, script, streams.up, writer) && Reader(io, check, std::move(early), out.endedByReset));
  out.checked = check.Checked();
  out.inBandWhole = check.InBandWhole();
  out.ending = Decide(script, writer, check);
}

asio::awaitable<void> Body(const TunnelScript& script, const TunnelContext& context, ClientOutcome& out,
                           Progress& progress) {
  const bench::TunnelPlan plan = PlanFor(script, context);
  std::error_code connectError;
  std::optional<tcp::socket> connected = co_await bench::ConnectToProxy(plan, script.id, &connectError);
  if (!connected) {
    out.ending = Ending::ConnectFailed;
    out.connectError = connectError.message();
    co_return;
  }
  progress.stage = Stage::Handshaking;
  progress.Moved();
  // Not inside the braces: GCC 12 destroys a member built before a co_await in an aggregate's
  // initialiser once more, which here closed the connected socket under asio.
  const asio::any_io_executor executor = co_await asio::this_coro::executor;
  TunnelIo io{std::move(*connected), asio::steady_timer(executor), progress};
  const bench::HandshakeResult handshake = co_await bench::Handshake(io.socket, plan);
  out.httpStatus = handshake.httpStatus;
  out.socksReply = handshake.socksReply;
  if (!handshake.open) {
    const bool answered = handshake.httpStatus > 0 || handshake.socksReply > 0;
    out.ending = answered ? Ending::HandshakeRefused : Ending::HandshakeCut;
    co_return;
  }
  out.established = true;
  out.establishedAt = Clock::now();
  progress.stage = Stage::Relaying;
  progress.Moved();
  co_await Relay(io, script, handshake.early, context.runSeed, out);
}

// Returns once nothing has moved for `limit`.
asio::awaitable<void> Watchdog(const Progress& progress, std::chrono::seconds limit) {
  asio::steady_timer tick(co_await asio::this_coro::executor);
  for (;;) {
    tick.expires_after(2s);
    auto [ec] = co_await tick.async_wait(kTuple);
    if (ec || Clock::now() - progress.lastMoved > limit) co_return;
  }
}

asio::awaitable<void> UntilStopped(asio::steady_timer& stop) { co_await stop.async_wait(kTuple); }

}  // namespace

asio::awaitable<ClientOutcome> RunTunnel(TunnelScript script, const TunnelContext& context) {
  using namespace asio::experimental::awaitable_operators;
  ClientOutcome out;
  out.script = script;
  out.started = Clock::now();
  const EventWindow& changes = (*context.slotChanges)[script.slot];
  const EventWindow::Mark changeMark = changes.Now();
  const EventWindow::Mark exhaustionMark = context.exhaustion->Now();
  Progress progress;
  const auto first = co_await (Body(script, context, out, progress) || Watchdog(progress, context.idleLimit) ||
                               UntilStopped(*context.stop));
  if (first.index() == 1) out.ending = progress.stage == Stage::Relaying ? Ending::Stuck : Ending::HandshakeTimeout;
  if (first.index() == 2) out.ending = Ending::Aborted;
  out.ended = Clock::now();
  out.duringChange = changes.OverlapsSince(changeMark);
  out.duringExhaustion = context.exhaustion->OverlapsSince(exhaustionMark);
  co_return out;
}

}  // namespace qor::soak
