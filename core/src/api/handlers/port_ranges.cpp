/*
 * Compares two port ranges by testing the first one's start and its exclusive end against the
 * second.
 */
#include "api/handlers/port_ranges.h"

namespace qor::Api {

bool StartsOrEndsInside(std::int64_t port, std::int64_t multiply, const Proxy::ItemConfig& other) {
  const std::int64_t end = port + multiply;  // one past the last port
  const bool starts_inside = port >= other.Port && port <= other.Port + other.Multiply - 1;
  // Ranges that merely touch pass: 100 with 5 ports ends at 105, below the 106 needed against a
  // start of 105.
  const bool ends_inside = end >= other.Port + 1 && end <= other.Port + other.Multiply;
  return starts_inside || ends_inside;
}

}  // namespace qor::Api
