/*
 * Turns an ending into its fixed name by using the enum value as an index, so kNames must follow
 * the order of Ending.
 */
#include "tunnel_outcome.h"

#include <array>

namespace qor::soak {

std::string_view Name(Ending ending) {
  static constexpr std::array<std::string_view, kEndingCount> kNames{
      "completed",   "vanished",    "connect-failed", "handshake-refused", "handshake-cut", "handshake-timeout",
      "in-band-502", "ended-early", "stuck",          "mismatch",          "aborted"};
  return kNames[static_cast<std::size_t>(ending)];
}

}  // namespace qor::soak
