#pragma once
// The far end of every soak tunnel. It reads the tunnel's head, then plays the mode the head asks
// for (tunnel_head.h), checks every octet the client sent against the client's stream, and records
// what it saw in the ledger when the connection ends.

#include <asio/io_context.hpp>
#include <cstdint>

#include "target_ledger.h"

namespace qor::soak {

// Serves on 127.0.0.1:port for as long as io runs.
void StartTarget(asio::io_context& io, std::uint16_t port, std::uint64_t runSeed, TargetLedger& ledger);

}  // namespace qor::soak
