/*
 * Runs a whole soak and returns what it found as a SoakResult. RunSoak picks and checks the ports,
 * starts the core and two upstream processes, serves the target on a thread of its own, adds the
 * proxies and hands over to SoakRun. SoakRun drives the load from coroutines on the calling
 * thread, with control-API churn and a watch on the core beside it, and writes its samples
 * straight into the shared result. The tally is made once the load and the target have stopped,
 * and the core is stopped last so that its exit can be judged. A setup step that fails returns
 * early with setupError set.
 */
#include "soak_run.h"

#include <signal.h>
#include <stdlib.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <cstdio>
#include <deque>
#include <fstream>
#include <random>
#include <thread>

#include "bench_net.h"
#include "load_driver.h"
#include "open_file_limit.h"
#include "report.h"
#include "target.h"

namespace qor::soak {

namespace {

using namespace std::chrono_literals;
using std::chrono::seconds;
// Makes an awaited operation return its error in a tuple instead of throwing it.
constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);
constexpr std::size_t kProbes = 50;
// Descriptors below the lowered limit before the probes go: ten tunnels at a time need ~40.
constexpr std::size_t kProbeHeadroom = 64;
// Sockets above the wanted level that Settled accepts without waiting longer.
constexpr std::size_t kSocketSlack = 2;
constexpr auto kDrainLimit = 150s;
constexpr std::size_t kCoreOutputLines = 60;

struct Ports {
  std::uint16_t api, upstreamA, upstreamB, target, firstProxy, scratch;
};

// Lays the run's ports out from the base. With base 20000, 8 slots and 4 ports per slot, the API,
// upstreams and target take 20000 to 20003, the proxies start at 20010 and scratch is 20010 + 32 =
// 20042.
Ports PortsOf(const SoakOptions& o) {
  const auto base = o.basePort;
  const auto firstProxy = static_cast<std::uint16_t>(base + 10);
  return {base,
          static_cast<std::uint16_t>(base + 1),
          static_cast<std::uint16_t>(base + 2),
          static_cast<std::uint16_t>(base + 3),
          firstProxy,
          static_cast<std::uint16_t>(firstProxy + o.slots * o.portsPerSlot)};
}

// Tries a bind on all IPv4 addresses; the first step that fails makes the later ones be skipped.
// The socket closes on return, so the answer holds only for that moment and another program can
// still take the port.
bool PortFree(std::uint16_t port) {
  asio::io_context io;
  asio::ip::tcp::acceptor probe(io);
  std::error_code ec;
  probe.open(asio::ip::tcp::v4(), ec);
  // As the listeners here set it: a port that only TIME_WAIT connections hold is free for them.
  if (!ec) probe.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
  if (!ec) probe.bind({asio::ip::tcp::v4(), port}, ec);
  return !ec;
}

// The first port of the run that something else holds; 0 when all are free.
std::uint16_t BusyPort(const Ports& ports) {
  for (const std::uint16_t port : {ports.api, ports.upstreamA, ports.upstreamB, ports.target}) {
    if (!PortFree(port)) return port;
  }
  // Covers the proxy ports and two ports from scratch on: with scratch at 20042 the last one tried
  // is 20043.
  for (std::uint16_t port = ports.firstProxy; port < ports.scratch + 2; ++port) {
    if (!PortFree(port)) return port;
  }
  return 0;
}

// A base port whose whole block is free, tried at random so that runs beside each other on one
// machine (test runs of several trees) seldom meet; 0 when none of the tries was free.
std::uint16_t FreeBasePort(SoakOptions o) {
  constexpr std::uint16_t kLowest = 20000;
  std::mt19937 random(std::random_device{}());
  // The upper end leaves room for the whole block above the picked port. The span must not exceed
  // kHighestPort - kLowest, or the range would be upside down.
  std::uniform_int_distribution<std::size_t> pick(kLowest, kHighestPort - PortSpan(o));
  for (int attempt = 0; attempt < 20; ++attempt) {
    o.basePort = static_cast<std::uint16_t>(pick(random));
    if (BusyPort(PortsOf(o)) == 0) return o.basePort;
  }
  return 0;
}

// The last lines of a file: the end of a program's output, where a sanitizer or a fault says why.
std::string TailOf(const std::string& path, std::size_t lines) {
  std::ifstream in(path);
  std::deque<std::string> tail;
  for (std::string line; std::getline(in, line);) {
    tail.push_back(std::move(line));
    // Dropping the oldest line here keeps memory bounded however long the output is. A file that
    // cannot be opened gives an empty text.
    if (tail.size() > lines) tail.pop_front();
  }
  std::string text;
  for (const std::string& line : tail) text += line + "\n";
  return text;
}

std::string MakeWorkDir() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/qor-soak-XXXXXX";
  return ::mkdtemp(pattern) ? pattern : "";
}

// Polls with a new socket every 50 ms for up to 15 s, and gives up early when the program has
// exited. The connection that succeeds is closed at once, so the program sees one short client.
bool WaitForPort(std::uint16_t port, ChildProcess& program) {
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < deadline && !program.HasExited()) {
    asio::io_context io;
    asio::ip::tcp::socket probe(io);
    std::error_code ec;
    probe.connect({asio::ip::make_address_v4("127.0.0.1"), port}, ec);
    if (!ec) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

bool WaitForApi(const ApiClient& api, ChildProcess& core) {
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < deadline && !core.HasExited()) {
    // Asks for a real answer, since an open port alone would not show that the API serves
    // requests.
    if (api.Get("/getProxyList").Succeeded()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// An io_context served by a thread of its own until Stop.
class IoThread {
 public:
  // The guard keeps run() from returning while there is no work yet. The thread is the last member
  // because it uses io_ as soon as it is constructed.
  IoThread() : guard_(io_.get_executor()), thread_([this] { io_.run(); }) {}
  ~IoThread() { Stop(); }
  asio::io_context& io() { return io_; }
  // Handlers still pending are dropped, not finished. The joinable check lets the destructor call
  // this again after an explicit Stop.
  void Stop() {
    io_.stop();
    if (thread_.joinable()) thread_.join();
  }

 private:
  asio::io_context io_{1};
  asio::executor_work_guard<asio::io_context::executor_type> guard_;
  std::thread thread_;
};

asio::awaitable<void> Pause(std::chrono::steady_clock::duration span) {
  asio::steady_timer timer(co_await asio::this_coro::executor, span);
  // The result is ignored, so a cancelled timer just ends the pause early.
  co_await timer.async_wait(kTuple);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Where the run is, for whoever watches it.
void Say(const std::string& what) {
  // Set by the first call, so the times printed count from the first message and not from the
  // start of the program.
  static const auto start = std::chrono::steady_clock::now();
  std::fprintf(stderr, "[%7.1f s] %s\n", SecondsSince(start), what.c_str());
}

// The run's sequence on the clients' io_context, which this thread serves.
class SoakRun {
 public:
  SoakRun(SoakResult& result, ChildProcess& core, const ApiClient& api, ProxySlots& slots, const Ports& ports)
      : options_(result.options),
        result_(result),
        core_(core),
        api_(api),
        slots_(slots),
        stop_(io_, std::chrono::steady_clock::time_point::max()),
        context_{asio::ip::make_address("127.0.0.1"),
                 ports.target,
                 result.seed,
                 options_.slowGap,
                 60s,
                 &exhaustion_,
                 &slots.AllChanges(),
                 &stop_},
        driver_(io_, context_, {slots.Layout(), options_.thinkMax, options_.openPerSecond}),
        churn_(api, slots, exhaustion_, lowLimit_,
               {options_.pollEvery, options_.burstEvery, options_.burstSize, ports.scratch}),
        watch_(core) {}

  const std::vector<ClientOutcome>& Outcomes() const { return driver_.Outcomes(); }

  // Blocks until both coroutines and whatever they started have left io_ without work. The figures
  // are read only after churn and watch have been stopped.
  void Run() {
    watch_.Start();
    asio::co_spawn(io_, driver_.Run(), asio::detached);
    asio::co_spawn(io_, Phases(), asio::detached);
    io_.run();
    churn_.Stop();
    watch_.Stop();
    result_.peak = watch_.Peak();
    result_.crash = watch_.Crash();
    result_.peakInFlight = driver_.PeakInFlight();
    result_.churn = churn_.Figures();
  }

 private:
  asio::awaitable<void> Phases() {
    // A duration of 600 s gives a warm-up of 90 s cut to 60, 540 s measured, exhaustion after 216
    // s for 54 s cut to 30, and 294 s of load after it.
    const seconds warmUp = std::clamp(options_.duration * 15 / 100, seconds(5), seconds(60));
    const seconds measured = options_.duration - warmUp;
    const seconds exhaustAt = measured * 4 / 10;
    const seconds exhaustFor = options_.exhaustFor.value_or(std::clamp(measured / 10, seconds(5), seconds(30)));
    const auto loadStart = std::chrono::steady_clock::now();

    Say("warm-up: " + std::to_string(warmUp.count()) + " s");
    co_await Load(warmUp);
    Say("draining " + std::to_string(driver_.InFlight()) + " tunnels");
    // The warm-up's tunnels must be gone before the start sample, or their descriptors would raise
    // the level that growth is measured from.
    result_.drained = co_await driver_.Drain(kDrainLimit);
    result_.start = co_await Settled(result_.fresh.descriptors.sockets);

    Say("measured load: " + std::to_string(measured.count()) + " s, with control-API churn");
    churn_.Start();
    co_await Load(exhaustAt);
    Say("descriptor exhaustion: " + std::to_string(exhaustFor.count()) + " s");
    co_await Exhaust(exhaustFor);
    Say("load again");
    // A long exhaustFor can use up the remaining time: with 20 s measured and 30 s asked, 20 - 8 -
    // 30 is negative and the floor of 5 s applies.
    co_await Load(std::max(seconds(5), measured - exhaustAt - exhaustFor));
    // Counts from before the warm-up, so the first drain and settle and the wait after the
    // exhaustion are included.
    result_.loadSeconds = SecondsSince(loadStart);

    Say("draining " + std::to_string(driver_.InFlight()) + " tunnels");
    if (!co_await driver_.Drain(kDrainLimit)) {
      // Only ever set to false here, so a warm-up that did not drain is not forgotten.
      result_.drained = false;
      stop_.cancel();  // what still runs is cut, and counted as aborted
      co_await driver_.Drain(10s);
    }
    // The churn ends before the last sample, so that its requests do not show up in the end
    // figures.
    churn_.Stop();
    Say("settling");
    result_.end = co_await Settled(result_.start.descriptors.sockets);
    Say("done");
    driver_.Close();
    // This timer never expires by itself, and io_.run() returns only when no work is left, so a
    // wait on it must be cancelled.
    stop_.cancel();
  }

  asio::awaitable<void> Load(seconds span) {
    driver_.SetConcurrency(options_.concurrency);
    co_await Pause(span);
    // Asks for no new tunnels but does not wait for the open ones; the callers drain or poll
    // afterwards.
    driver_.SetConcurrency(0);
  }

  // Lowers the core's open-file limit under the load, then stops the load and checks that the
  // core serves again once its descriptors fall below the limit; the limit comes back last.
  asio::awaitable<void> Exhaust(seconds span) {
    ExhaustionFigures& e = result_.exhaustion;
    e.ran = true;
    const rlim_t original = OpenFileLimit(core_.Pid());
    // Taken straight after the previous Load returns, with no pause between, so it still counts
    // that load's open tunnels.
    e.descriptorsBefore = SampleCore(core_.Pid()).descriptors.Total();
    // Six tenths of the current count, but at least 256: 1000 descriptors give 600, and 300 give
    // 256 instead of 180.
    e.limit = std::max<rlim_t>(256, e.descriptorsBefore * 6 / 10);
    // Both windows open before the limit drops, so that a failure right after the change already
    // falls inside them.
    exhaustion_.Open();
    lowLimit_.Open();
    // Descriptors that are already open stay open above a lowered limit; only new ones are
    // refused.
    SetOpenFileLimit(core_.Pid(), e.limit);
    co_await Load(span);

    Say("load stopped; waiting for the core's descriptors to fall below " + std::to_string(e.limit));
    const auto dropStart = std::chrono::steady_clock::now();
    while (!e.dropped && SecondsSince(dropStart) < 180) {
      // The headroom is added on the left because subtracting it from the count could wrap. With a
      // limit of 600 the count must be 535 or less.
      e.dropped = SampleCore(core_.Pid()).descriptors.Total() + kProbeHeadroom < e.limit;
      if (!e.dropped) co_await Pause(500ms);
    }
    e.secondsToDrop = SecondsSince(dropStart);
    // Closed before the probes, so their failures fall outside the exhaustion window although the
    // limit is still low. The probes run even when the drop never came.
    exhaustion_.Close();
    Say("probing");
    e.probes = kProbes;
    e.probesCompleted = co_await driver_.Probe(kProbes, slots_.Stable());
    e.apiAnswered = api_.Get("/getProxyList").Succeeded();
    // Raised before lowLimit_ closes, so that window spans the whole time the limit was low.
    SetOpenFileLimit(core_.Pid(), original);
    lowLimit_.Close();
  }

  // The core after a settle, once its sockets are back to `sockets` (or 30 seconds later).
  asio::awaitable<CoreSample> Settled(std::size_t sockets) {
    co_await Pause(options_.settle);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    CoreSample sample = SampleCore(core_.Pid());
    // Only sockets are waited for. After the deadline the last sample is returned as it is, and
    // Faults judges it.
    while (sample.descriptors.sockets > sockets + kSocketSlack && std::chrono::steady_clock::now() < deadline) {
      co_await Pause(500ms);
      sample = SampleCore(core_.Pid());
    }
    co_return sample;
  }

  // Members are built in this order and destroyed in reverse. context_ holds the addresses of
  // stop_ and exhaustion_, and driver_ and churn_ are built from earlier members, so moving one
  // can break the constructor.
  const SoakOptions& options_;
  SoakResult& result_;
  ChildProcess& core_;
  const ApiClient& api_;
  ProxySlots& slots_;
  asio::io_context io_{1};
  asio::steady_timer stop_;
  EventWindow exhaustion_;
  EventWindow lowLimit_;  // from lowering the core's open-file limit until it is raised again
  TunnelContext context_;
  LoadDriver driver_;
  ControlChurn churn_;
  CoreWatch watch_;
};

}  // namespace

SoakResult RunSoak(const SoakOptions& asked) {
  SoakResult result;
  result.options = asked;
  // A reference into the result, so the base port written below is seen through it.
  const SoakOptions& options = result.options;
  if (options.basePort == 0) {
    result.options.basePort = FreeBasePort(options);
    if (options.basePort == 0) {
      result.setupError = "no free block of ports found for --base-port 0";
      return result;
    }
  }
  result.seed = options.seed != 0
                    ? options.seed
                    : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  bench::RaiseOpenFileLimit();
  ::signal(SIGPIPE, SIG_IGN);
  const Ports ports = PortsOf(options);
  // Checked before any process or directory exists, so this return leaves nothing behind.
  if (const std::uint16_t busy = BusyPort(ports)) {
    result.setupError = "port " + std::to_string(busy) + " is in use: pick another --base-port";
    return result;
  }
  result.workDir = MakeWorkDir();
  if (result.workDir.empty()) {
    result.setupError = "cannot make a working directory under /tmp";
    return result;
  }
  const std::string coreOutput = result.workDir + "/core.out";
  // Forked before any thread of ours exists, each ended with the soak. The upstreams are
  // processes of their own: each tunnel costs them two descriptors, and every process here has
  // the same hard limit.
  const auto launchIn = [&](std::vector<std::string> args, const std::string& output, rlim_t openFiles) {
    return test_support::Launch{.args = std::move(args),
                                .dir = result.workDir,
                                .out = test_support::ToFile(output),
                                .err = test_support::WithOutput(),
                                .openFiles = openFiles,
                                .endsWithParent = true};
  };
  ChildProcess core;
  const bool coreStarted = core.Start(
      launchIn({options.core, "demo", "demo-pass-2024", std::to_string(ports.api)}, coreOutput, options.coreOpenFiles));
  std::vector<std::unique_ptr<ChildProcess>> upstreams;
  for (const std::uint16_t port : {ports.upstreamA, ports.upstreamB}) {
    // With no core there is no point in starting upstreams; the check after the loop reports the
    // core's problem.
    if (!coreStarted) break;
    upstreams.push_back(std::make_unique<ChildProcess>());
    ChildProcess& upstream = *upstreams.back();
    const bool started = upstream.Start(launchIn({options.bench, "upstream", std::to_string(port)},
                                                 result.workDir + "/upstream-" + std::to_string(port) + ".out", 0));
    if (!started || !WaitForPort(port, upstream)) {
      result.setupError = "the upstream stand-in did not listen on " + std::to_string(port) + " " + upstream.Problem();
      return result;
    }
  }
  if (!coreStarted) {
    result.setupError = "cannot start " + options.core + ": " + core.Problem();
    return result;
  }
  IoThread targets;
  TargetLedger ledger;
  StartTarget(targets.io(), ports.target, result.seed, ledger);

  const ApiClient api(ports.api);
  if (!WaitForApi(api, core)) {
    result.setupError = "the core's control API did not answer; see " + result.workDir + "/core.out";
    return result;
  }
  ProxySlots slots({ports.firstProxy, options.slots, options.portsPerSlot}, options.stableSlots,
                   {"127.0.0.1:" + std::to_string(ports.upstreamA), "127.0.0.1:" + std::to_string(ports.upstreamB)});
  if (const std::string failure = slots.AddAll(api); !failure.empty()) {
    result.setupError = failure;
    return result;
  }
  result.fresh = SampleCore(core.Pid());

  SoakRun run(result, core, api, slots, ports);
  run.Run();
  // The target's thread must have ended before the ledger is read for the tally.
  targets.Stop();
  for (const auto& upstream : upstreams) {
    // If both upstreams ended, the second one's text is the one kept.
    if (const std::string ended = upstream->HowItEnded(); !ended.empty()) result.upstreamEnded = ended;
  }
  result.tally = CountOutcomes(run.Outcomes(), ledger, {options.headDeadline, options.answerDeadline, options.farEnd});
  // A sanitizer's report at exit (leaks) shows in the exit status.
  if (!result.crash) {
    core.Stop();
    result.stopped = core.HowItEnded();
  }
  if (result.crash || result.stopped != kCleanExit) {
    result.coreOutputTail = TailOf(coreOutput, kCoreOutputLines);
  }
  return result;
}

}  // namespace qor::soak
