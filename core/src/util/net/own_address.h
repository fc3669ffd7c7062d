#pragma once
// Whether an address belongs to this machine: loopback, or assigned to one of its interfaces.

#include <asio/ip/address.hpp>

namespace qor::net {

// IPv4-mapped IPv6 addresses count as their IPv4 form.
bool IsThisMachine(const asio::ip::address& address);

}  // namespace qor::net
