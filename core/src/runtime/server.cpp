#include "runtime/server.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "api/http_server.h"
#include "api/routes.h"
#include "config/config_store.h"
#include "config/core_state.h"
#include "config/total_ports.h"
#include "logging/log.h"
#include "util/open_files.h"

namespace qor::server {

namespace {

using namespace std::chrono_literals;

// How long the end of a run waits for its connections to finish once they are told to, and how
// long Close waits for the whole run to end.
constexpr auto kConnectionsEndBound = 1500ms;
constexpr auto kCloseBound = 10s;

// The one run (a Start from its beginning to its end) there may be at a time.
struct RunState {
  std::mutex mu;
  std::condition_variable ended;
  bool active = false;
  bool closing = false;  // Close (or a later Start) has asked it to stop
};

// Never destroyed: a run's threads may still be ending when the process exits.
RunState& Run() {
  static auto* run = new RunState();
  return *run;
}

// Asks the active run to stop serving; also one that has not begun serving yet.
void RequestStop(RunState& run) {
  if (!run.active || run.closing) return;
  run.closing = true;
  Api::RequestHttpServerStop();
}

// Waits until no earlier run is left; one that still serves is stopped first, so that every port
// it holds is free and only this run's account is served.
void BeginRun() {
  RunState& run = Run();
  std::unique_lock lock(run.mu);
  RequestStop(run);
  run.ended.wait(lock, [&run] { return !run.active; });
  run.active = true;
  run.closing = false;
}

void EndRun() {
  RunState& run = Run();
  std::lock_guard lock(run.mu);
  Api::ClearHttpServerStop();
  run.active = false;
  run.closing = false;
  run.ended.notify_all();
}

// A proxy whose connections did not end in time: they still call it, so it lives until the
// process ends. Kept reachable, never destroyed.
void KeepForProcessLife(std::shared_ptr<CommonTcp::Proxy> proxy) {
  static std::mutex mu;
  static auto* kept = new std::vector<std::shared_ptr<CommonTcp::Proxy>>();
  std::lock_guard lock(mu);
  kept->push_back(std::move(proxy));
}

// Nothing of a run serves after it: its ports are free, its connections ended, and the ports and
// proxies it knew are forgotten.
void EndServing(std::shared_ptr<CommonTcp::Proxy> proxy) {
  const auto began = std::chrono::steady_clock::now();
  if (!proxy->Shutdown(kConnectionsEndBound)) {
    LOG_ERROR("some proxy connections were still ending after", kConnectionsEndBound.count(), "ms");
    KeepForProcessLife(std::move(proxy));
  }
  CoreState& state = CoreState::Get();
  state.UsedPorts().Clear();
  state.SetConfig({});
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
  LOG_INFO("proxies stopped in", took.count(), "ms");
}

}  // namespace

std::int64_t NormalizeApiPort(std::int64_t port) { return port < 1 || port > 65534 ? 8888 : port; }

std::shared_ptr<CommonTcp::Proxy> HandleProxy(const Proxy::Config& config) {
  auto proxy = std::make_shared<CommonTcp::Proxy>(CommonTcp::TunnelSettings{}, CoreState::Get().RequestLog());
  proxy->SetProxyConfig(config);
  proxy->StartOpeningPorts();
  return proxy;
}

void RunInLocal(std::int64_t port, const std::string& user_name, const std::string& password) {
  BeginRun();
  logging::Setup(logging::DebugOutputAsked());
  LOG_INFO("RunInLocal....");
  // Every port takes a descriptor: the limit bounds the ports this run can open.
  const OpenFileLimit files = CurrentOpenFileLimit();
  LOG_INFO("open-file limit: soft", files.soft, "hard", files.hard);
  CoreState& state = CoreState::Get();
  state.SetAccount({user_name, password});
  (void)Proxy::SetConfigPath(user_name);  // an unusable name keeps the earlier path

  Result<Proxy::Config> loaded = Proxy::ReadConfigList();
  if (loaded.err) {
    LOG_ERROR(loaded.err);
    EndRun();
    return;
  }
  // The file holds no credentials; every proxy runs with the signed-in account's.
  for (Proxy::ItemConfig& item : loaded.value.contact.Proxies) {
    item.Username = user_name;
    item.Password = password;
  }
  state.SetConfig(loaded.value);
  state.SetApiPort(port);  // before the ports open, so that opening skips it
  // The stored ports open anyway, as many as fit; the log says why the rest do not.
  if (Error err = CheckRoomForPorts(Proxy::TotalPorts(loaded.value.contact.Proxies))) LOG_ERROR(err);

  auto proxy = HandleProxy(loaded.value);
  LOG_INFO("HandleProxy....");
  Api::StartHttpServer(port, proxy, Api::LocalRoutes());
  EndServing(std::move(proxy));
  EndRun();
}

void Close() {
  LOG_INFO("close server ....");
  CoreState::Get().SetAccount({});
  RunState& run = Run();
  std::unique_lock lock(run.mu);
  RequestStop(run);
  if (!run.ended.wait_for(lock, kCloseBound, [&run] { return !run.active; })) {
    LOG_ERROR("close: the core did not stop within", kCloseBound.count(), "s");
  }
}

}  // namespace qor::server
