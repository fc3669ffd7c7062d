#include "control_churn.h"

#include <thread>

namespace qor::soak {

namespace {

constexpr std::size_t kFailureSamples = 10;

// The core's refusal of ports its open-file limit cannot hold with room for tunnels.
bool RefusedForTheOpenFileLimit(const ApiAnswer& answer) {
  const nlohmann::json envelope = answer.Envelope();
  return envelope.is_object() && envelope.value("msg", "").starts_with("open-file limit too low:");
}

}  // namespace

ControlChurn::ControlChurn(const ApiClient& api, ProxySlots& slots, const EventWindow& exhaustion,
                           const EventWindow& lowLimit, ChurnOptions options)
    : api_(api), slots_(slots), exhaustion_(exhaustion), lowLimit_(lowLimit), options_(options) {}

void ControlChurn::Run() {
  auto nextBurst = std::chrono::steady_clock::now() + options_.burstEvery;
  for (;;) {
    const auto nextPoll = std::chrono::steady_clock::now() + options_.pollEvery;
    Poll();
    if (std::chrono::steady_clock::now() >= nextBurst) {
      Burst();
      nextBurst = std::chrono::steady_clock::now() + options_.burstEvery;
    }
    if (thread_.WaitUntil(nextPoll)) return;
  }
}

void ControlChurn::Poll() {
  const Marks start = Now();
  const ApiAnswer answer = api_.Get("/getProxyList");
  ++figures_.polls;
  if (answer.Succeeded()) figures_.pollMs.push_back(answer.ms);
  Count("getProxyList", answer, start);
}

// Back-to-back changes, each on a slot drawn at random; then the scratch proxy comes and goes.
void ControlChurn::Burst() {
  const std::size_t slots = slots_.Layout().slots;
  for (std::size_t i = 0; i < options_.burstSize && !thread_.Stopping(); ++i) {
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
  AddAndDeleteScratch();
}

// A delete that failed (the core out of descriptors) is tried again by the next burst, before
// the add that would otherwise find its ports taken.
void ControlChurn::AddAndDeleteScratch() {
  if (!scratchIndex_) {
    nlohmann::json scratch = slots_.Record(0, ++version_);
    scratch["name"] = "soak-scratch";
    scratch["port"] = options_.scratchPort;
    scratch["multiply"] = 2;
    const ApiAnswer added = Change("addProxy", ConfigQuery(scratch));
    if (added.Succeeded()) scratchIndex_ = added.Envelope()["data"]["index"].get<std::int64_t>();
  }
  if (scratchIndex_ && Delete(*scratchIndex_).Succeeded()) scratchIndex_.reset();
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

// Deletes the slot's proxy and adds it again on the same ports, trying each step until it
// succeeds (neither can while the core is out of descriptors): the slot's window stays open until
// then. A core that cannot open some of the ports places the proxy past them, which is no success
// here: that placement is deleted and the add tried again.
void ControlChurn::Recreate(std::size_t slot) {
  slots_.Changes(slot).Open();
  const std::string query = ConfigQuery(slots_.Record(slot, ++version_));
  bool deleted = false;
  bool placed = false;
  std::string last;  // the latest answer that was no success, for the report
  int attempt = 0;
  for (; attempt < 240 && !placed && !thread_.Stopping(); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    if (!deleted) {
      const ApiAnswer answer = Delete(slots_.Index(slot));
      deleted = answer.Succeeded() || answer.Envelope().value("msg", "") == "index not exist";
      if (!answer.Succeeded()) last = "deleteProxy: " + std::to_string(answer.status) + " " + answer.body;
    }
    if (!deleted) continue;
    const ApiAnswer added = Change("addProxy", query);
    if (!added.Succeeded()) {
      last = "addProxy: " + std::to_string(added.status) + " " + added.body;
      continue;
    }
    const nlohmann::json record = added.Envelope()["data"];
    slots_.SetIndex(slot, record["index"].get<std::int64_t>());
    placed = record.value("port", std::int64_t{0}) == slots_.FirstPort(slot);
    if (!placed) last = "addProxy placed the slot at port " + std::to_string(record.value("port", std::int64_t{0}));
    deleted = placed;
  }
  // A slot left without its proxy explains the refused connections and unknown indexes after it.
  if (!placed && !thread_.Stopping()) {
    Note("recreating slot " + std::to_string(slot) + " gave up after " + std::to_string(attempt) + " attempts; " +
         last);
  }
  slots_.Changes(slot).Close();
}

ApiAnswer ControlChurn::Delete(std::int64_t index) {
  return Change("deleteProxy", "index=" + QueryValue(nlohmann::json::array({index}).dump()));
}

ApiAnswer ControlChurn::Change(const std::string& route, const std::string& query) {
  const Marks start = Now();
  std::string target = "/";
  target.append(route).append("?").append(query);
  const ApiAnswer answer = api_.Get(target);
  ++figures_.changes;
  ++figures_.changesByRoute[route];
  Count(route, answer, start);
  return answer;
}

ControlChurn::Marks ControlChurn::Now() const { return {exhaustion_.Now(), lowLimit_.Now()}; }

void ControlChurn::Count(const std::string& what, const ApiAnswer& answer, const Marks& start) {
  if (answer.Succeeded()) return;
  // While the limit is lowered the core rightly refuses new ports it could not hold, also after
  // its descriptors are back under that limit and before the limit is raised again.
  if (exhaustion_.OverlapsSince(start.exhaustion) ||
      (lowLimit_.OverlapsSince(start.lowLimit) && RefusedForTheOpenFileLimit(answer))) {
    ++figures_.failuresDuringExhaustion;
    return;
  }
  Note(what + ": " + std::to_string(answer.status) + " " + answer.body);
}

void ControlChurn::Note(const std::string& failure) {
  ++figures_.failures;
  if (figures_.failureSamples.size() < kFailureSamples) figures_.failureSamples.push_back(failure);
}

}  // namespace qor::soak
