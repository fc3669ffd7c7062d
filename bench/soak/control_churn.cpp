#include "control_churn.h"

namespace qor::soak {

namespace {

constexpr std::size_t kFailureSamples = 10;

}  // namespace

ControlChurn::ControlChurn(const ApiClient& api, ProxySlots& slots, const EventWindow& exhaustion,
                           ChurnOptions options)
    : api_(api), slots_(slots), exhaustion_(exhaustion), options_(options) {}

ControlChurn::~ControlChurn() { Stop(); }

void ControlChurn::Start() { thread_ = std::thread([this] { Run(); }); }

void ControlChurn::Stop() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool ControlChurn::Stopping() {
  std::lock_guard lock(mu_);
  return stop_;
}

void ControlChurn::Run() {
  auto nextBurst = std::chrono::steady_clock::now() + options_.burstEvery;
  for (;;) {
    const auto nextPoll = std::chrono::steady_clock::now() + options_.pollEvery;
    Poll();
    if (std::chrono::steady_clock::now() >= nextBurst) {
      Burst();
      nextBurst = std::chrono::steady_clock::now() + options_.burstEvery;
    }
    std::unique_lock lock(mu_);
    if (wake_.wait_until(lock, nextPoll, [this] { return stop_; })) return;
  }
}

void ControlChurn::Poll() {
  const EventWindow::Mark start = exhaustion_.Now();
  const ApiAnswer answer = api_.Get("/getProxyList");
  ++figures_.polls;
  if (answer.Succeeded()) figures_.pollMs.push_back(answer.ms);
  Count("getProxyList", answer, start);
}

// Back-to-back changes, each on a slot drawn at random; then the scratch proxy comes and goes.
void ControlChurn::Burst() {
  const std::size_t slots = slots_.Layout().slots;
  for (std::size_t i = 0; i < options_.burstSize && !Stopping(); ++i) {
    const std::size_t any = std::uniform_int_distribution<std::size_t>(0, slots - 1)(random_);
    const std::size_t churned = std::uniform_int_distribution<std::size_t>(slots_.Stable(), slots - 1)(random_);
    switch (std::uniform_int_distribution<int>(0, 3)(random_)) {
      case 0:
        ChangeSession(any);
        break;
      case 1:
        ChangeSession(churned);
        break;
      case 2:
        ChangeProxy(churned);
        break;
      default:
        Recreate(churned);
        break;
    }
  }
  nlohmann::json scratch = slots_.Record(0, ++version_);
  scratch["name"] = "soak-scratch";
  scratch["port"] = options_.scratchPort;
  scratch["multiply"] = 2;
  const ApiAnswer added = Change("addProxy", ConfigQuery(scratch));
  if (added.Succeeded()) Delete(added.Envelope()["data"]["index"].get<std::int64_t>());
}

// Stable slots too: a new session counter must not disturb the connections on the port.
void ControlChurn::ChangeSession(std::size_t slot) {
  const bool window = slots_.Churned(slot);
  if (window) slots_.Changes(slot).Open();
  Change("changeSession", "index=" + std::to_string(slots_.Index(slot)));
  if (window) slots_.Changes(slot).Close();
}

void ControlChurn::ChangeProxy(std::size_t slot) {
  slots_.Changes(slot).Open();
  nlohmann::json record = slots_.Record(slot, ++version_);
  record["index"] = slots_.Index(slot);
  Change("changeProxy", ConfigQuery(record));
  slots_.Changes(slot).Close();
}

// Deletes the slot's proxy and adds it again on the same ports, trying the add until it succeeds
// (it cannot while the core is out of descriptors): the slot's window stays open until then.
void ControlChurn::Recreate(std::size_t slot) {
  slots_.Changes(slot).Open();
  Delete(slots_.Index(slot));
  const std::string query = ConfigQuery(slots_.Record(slot, ++version_));
  for (int attempt = 0; attempt < 240 && !Stopping(); ++attempt) {
    const ApiAnswer added = Change("addProxy", query);
    if (added.Succeeded()) {
      slots_.SetIndex(slot, added.Envelope()["data"]["index"].get<std::int64_t>());
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  slots_.Changes(slot).Close();
}

bool ControlChurn::Delete(std::int64_t index) {
  return Change("deleteProxy", "index=" + QueryValue("[" + std::to_string(index) + "]")).Succeeded();
}

ApiAnswer ControlChurn::Change(const std::string& route, const std::string& query) {
  const EventWindow::Mark start = exhaustion_.Now();
  std::string target = "/";
  target.append(route).append("?").append(query);
  const ApiAnswer answer = api_.Get(target);
  ++figures_.changes;
  ++figures_.changesByRoute[route];
  Count(route, answer, start);
  return answer;
}

void ControlChurn::Count(const std::string& what, const ApiAnswer& answer, const EventWindow::Mark& start) {
  if (answer.Succeeded()) return;
  if (exhaustion_.OverlapsSince(start)) {
    ++figures_.failuresDuringExhaustion;
    return;
  }
  ++figures_.failures;
  if (figures_.failureSamples.size() < kFailureSamples) {
    figures_.failureSamples.push_back(what + ": " + std::to_string(answer.status) + " " + answer.body);
  }
}

}  // namespace qor::soak
