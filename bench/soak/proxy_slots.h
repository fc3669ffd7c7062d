#pragma once
// The proxies that carry the soak's tunnels ("slots"): each a run of ports on the core, pointed
// at the upstream stand-in. The first `stable` slots are never changed; the others are changed
// through the control API while they carry traffic, each with an EventWindow that is open while
// a change of it is under way.

#include <cstdint>
#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api_client.h"
#include "event_window.h"
#include "tunnel_script.h"

namespace qor::soak {

class ProxySlots {
 public:
  ProxySlots(PortLayout layout, std::size_t stable, std::vector<std::string> upstreams);

  const PortLayout& Layout() const { return layout_; }
  std::size_t Stable() const { return stable_; }
  bool Churned(std::size_t slot) const { return slot >= stable_; }

  // The slot's proxy record as /addProxy takes it; `version` varies what a change may vary.
  nlohmann::json Record(std::size_t slot, std::uint64_t version) const;
  std::uint16_t FirstPort(std::size_t slot) const;

  // The index the core gave the slot's proxy; set when it is added (again).
  std::int64_t Index(std::size_t slot) const { return indexes_[slot]; }
  void SetIndex(std::size_t slot, std::int64_t index) { indexes_[slot] = index; }

  // Adds every slot's proxy; the failure text of the first that fails, else empty.
  std::string AddAll(const ApiClient& api);

  EventWindow& Changes(std::size_t slot) { return changes_[slot]; }
  const std::deque<EventWindow>& AllChanges() const { return changes_; }

 private:
  PortLayout layout_;
  std::size_t stable_;
  std::vector<std::string> upstreams_;
  std::vector<std::int64_t> indexes_;
  std::deque<EventWindow> changes_;
};

// "config=" and the record, encoded for a query.
std::string ConfigQuery(const nlohmann::json& record);

}  // namespace qor::soak
