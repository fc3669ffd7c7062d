/*
 * Works out the port range and configuration record of each proxy slot and registers the records
 * with the core. AddAll sends every slot at version 0 and stores the index the core answers with,
 * which Index then hands out.
 */
#include "proxy_slots.h"

#include <array>

namespace qor::soak {

ProxySlots::ProxySlots(PortLayout layout, std::size_t stable, std::vector<std::string> upstreams)
    : layout_(layout),
      stable_(stable),
      upstreams_(std::move(upstreams)),
      indexes_(layout.slots, 0),
      changes_(layout.slots) {}

std::uint16_t ProxySlots::FirstPort(std::size_t slot) const {
  // With the first port at 21010 and 8 ports per slot, slot 2 starts at 21026.
  return static_cast<std::uint16_t>(layout_.firstPort + slot * layout_.portsPerSlot);
}

nlohmann::json ProxySlots::Record(std::size_t slot, std::uint64_t version) const {
  static constexpr std::array<const char*, 4> kCountries{"us", "de", "jp", ""};
  // Parity sets two fields below and, with two upstreams, the upstream too: version 3 is sticky
  // and uses upstreams_[1].
  const bool sticky = version % 2 == 1;
  return {{"name", "soak-" + std::to_string(slot) + "-" + std::to_string(version)},
          {"zone", "resi"},
          {"country", kCountries[version % kCountries.size()]},
          {"session_time", sticky ? 10 : 0},
          {"ip_type", sticky ? 2 : 1},
          {"port", FirstPort(slot)},
          {"multiply", layout_.portsPerSlot},
          {"proxy_url", upstreams_[version % upstreams_.size()]}};
}

std::string ProxySlots::AddAll(const ApiClient& api) {
  for (std::size_t slot = 0; slot < layout_.slots; ++slot) {
    const ApiAnswer answer = api.Get("/addProxy?" + ConfigQuery(Record(slot, 0)));
    if (!answer.Succeeded()) return "adding slot " + std::to_string(slot) + ": " + answer.body;
    indexes_[slot] = answer.Envelope()["data"]["index"].get<std::int64_t>();
  }
  return "";
}

std::string ConfigQuery(const nlohmann::json& record) { return "config=" + QueryValue(record.dump()); }

}  // namespace qor::soak
