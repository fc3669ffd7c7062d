#pragma once
// Opens the connection to a client's target. Unless any target is allowed, only loopback
// addresses are dialled (checked after name resolution, so a name cannot point elsewhere).

#include <optional>
#include <string>

#include "upstream/asio_types.h"
#include "upstream/target_address.h"

namespace provsim {

enum class DialRefusal { kNone, kNotAllowed, kUnreachable };

struct DialOutcome {
  std::optional<tcp::socket> socket;
  DialRefusal refusal = DialRefusal::kNone;
  std::string error;
};

awaitable<DialOutcome> DialTarget(const TargetAddress& target, bool allow_any_target);

// Whether `address` is a loopback address (127.0.0.0/8, ::1, or IPv4-mapped loopback).
bool IsLoopback(const asio::ip::address& address);

}  // namespace provsim
