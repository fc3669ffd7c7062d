#pragma once
// Copies octets both ways until either side ends, then ends both.

#include "upstream/asio_types.h"

namespace provsim {

awaitable<void> Relay(tcp::socket& a, tcp::socket& b);

}  // namespace provsim
