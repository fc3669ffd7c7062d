#pragma once
// The control API under load, on a thread of its own: /getProxyList polled all along (its
// latency is a figure of the run), and bursts of changes to the proxies that carry traffic:
// /changeSession on any slot, /changeProxy and /deleteProxy + /addProxy on the churned slots,
// and an /addProxy + /deleteProxy of a scratch proxy beside them.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "api_client.h"
#include "event_window.h"
#include "proxy_slots.h"
#include "stoppable_thread.h"

namespace qor::soak {

struct ChurnOptions {
  std::chrono::milliseconds pollEvery{200};
  std::chrono::seconds burstEvery{10};
  std::size_t burstSize = 12;
  std::uint16_t scratchPort = 0;  // two ports beside the slots, for the scratch proxy
};

struct ChurnFigures {
  std::vector<double> pollMs;  // every /getProxyList that answered
  std::uint64_t polls = 0;
  std::uint64_t changes = 0;
  std::map<std::string, std::uint64_t> changesByRoute;
  // Requests that failed: unexcused, or while the core was short of descriptors.
  std::uint64_t failures = 0;
  std::uint64_t failuresDuringExhaustion = 0;
  std::vector<std::string> failureSamples;
};

class ControlChurn {
 public:
  // `lowLimit` spans the time the core's open-file limit is lowered (longer than `exhaustion`,
  // which ends once the core's descriptors are back under it).
  ControlChurn(const ApiClient& api, ProxySlots& slots, const EventWindow& exhaustion, const EventWindow& lowLimit,
               ChurnOptions options);

  void Start() {
    thread_.Start([this] { Run(); });
  }
  // Ends the thread after its current request; the figures are final then.
  void Stop() { thread_.Stop(); }
  const ChurnFigures& Figures() const { return figures_; }

 private:
  void Run();
  void Poll();
  void Burst();
  void ChangeSession(std::size_t slot);
  void ChangeProxy(std::size_t slot);
  void Recreate(std::size_t slot);
  void AddAndDeleteScratch();
  ApiAnswer Delete(std::int64_t index);
  ApiAnswer Change(const std::string& route, const std::string& query);
  // Where the two windows stood when a request went out.
  struct Marks {
    EventWindow::Mark exhaustion;
    EventWindow::Mark lowLimit;
  };
  Marks Now() const;
  void Count(const std::string& what, const ApiAnswer& answer, const Marks& start);
  // One failure of the control API's part, with a sample of the first few.
  void Note(const std::string& failure);

  const ApiClient& api_;
  ProxySlots& slots_;
  const EventWindow& exhaustion_;
  const EventWindow& lowLimit_;
  const ChurnOptions options_;
  ChurnFigures figures_;
  std::uint64_t version_ = 0;
  std::optional<std::int64_t> scratchIndex_;  // added and not deleted yet
  std::mt19937_64 random_{0x50a4};
  StoppableThread thread_;
};

}  // namespace qor::soak
