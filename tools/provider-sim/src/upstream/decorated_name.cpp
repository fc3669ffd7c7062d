/*
 * Splits a decorated user name into account, zone and targeting wishes in one pass from left to
 * right. A value's end is known only when the next marker turns up, so the parser remembers which
 * field is still open and fills it then. The session time is split off last and is valid only
 * together with a session id.
 */
#include "decorated_name.h"

#include <array>
#include <charconv>

namespace provsim {
namespace {

constexpr int kMaxSessionMinutes = 7 * 24 * 60;

struct Part {
  std::string_view marker;
  std::string Targeting::*field;
};

// The search follows this order and drops the text before each marker found, so reordering the
// entries changes which names parse.
constexpr std::array<Part, 5> kOptionalParts{{
    {"-rg-", &Targeting::region},
    {"-st-", &Targeting::state},
    {"-city-", &Targeting::city},
    {"-asn-", &Targeting::asn},
    {"-sn-", &Targeting::session},
}};

qor::Error ParseSessionMinutes(std::string_view text, int& minutes) {
  // The number must use up the whole text: "30m" stops before the end and is refused, as are 0 and
  // 10081.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), minutes);
  if (ec != std::errc() || end != text.data() + text.size() || minutes <= 0 || minutes > kMaxSessionMinutes) {
    return qor::Error("session time must be 1 to " + std::to_string(kMaxSessionMinutes) + " minutes");
  }
  return {};
}

}  // namespace

qor::Result<Targeting> ParseDecoratedName(std::string_view name) {
  Targeting targeting;
  const auto zone_at = name.find("-zone-");
  if (zone_at == std::string_view::npos) return {{}, qor::Error("user name has no zone")};
  if (zone_at == 0) return {{}, qor::Error("user name has no account")};
  targeting.account = std::string(name.substr(0, zone_at));

  std::string_view rest = name.substr(zone_at + 6);
  // Points to the field whose value is still open. For "bob-zone-z1-rg-us-sn-a-ts-30", finding
  // "-rg-" stores "z1" as the zone and opens the region; "-sn-" stores "us" and opens the session,
  // leaving "a-ts-30".
  std::string* current = &targeting.zone;
  for (const auto& part : kOptionalParts) {
    const auto at = rest.find(part.marker);
    if (at == std::string_view::npos) continue;
    *current = std::string(rest.substr(0, at));
    // The zone may be empty, but an optional part that is named must have a value.
    if (current != &targeting.zone && current->empty()) return {{}, qor::Error("user name has an empty part")};
    current = &(targeting.*part.field);
    rest = rest.substr(at + part.marker.size());
  }
  std::string_view minutes_text;
  const bool has_session = current == &targeting.session;
  if (has_session) {
    const auto ts_at = rest.find("-ts-");
    if (ts_at == std::string_view::npos) return {{}, qor::Error("session id without session time")};
    minutes_text = rest.substr(ts_at + 4);
    rest = rest.substr(0, ts_at);
  }
  *current = std::string(rest);
  if (current != &targeting.zone && current->empty()) return {{}, qor::Error("user name has an empty part")};
  if (has_session) {
    if (auto err = ParseSessionMinutes(minutes_text, targeting.session_minutes)) return {{}, err};
  } else if (name.find("-ts-") != std::string_view::npos) {
    // Without a session part, "-ts-" is refused wherever it occurs in the name, even inside
    // another value.
    return {{}, qor::Error("session time without session id")};
  }
  return {std::move(targeting), {}};
}

}  // namespace provsim
