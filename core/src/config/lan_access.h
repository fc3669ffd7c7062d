#pragma once
// "Allow devices on my network", as proxy.json keeps it. The proxy ports and the control API
// admit this machine plus the networks in the optional allowed_clients list. Turning LAN access
// on writes the private networks below into that list; turning it off takes exactly those out
// again, so entries the user added by hand stay. A file without the list is local-only.

#include <optional>
#include <string>
#include <vector>

namespace qor::Proxy {

using AllowedClients = std::optional<std::vector<std::string>>;

// Private IPv4 and IPv6 networks, link-local and shared address space, in CIDR text.
const std::vector<std::string>& LanNetworks();

// On when every one of LanNetworks() is listed.
bool IsLanAccessOn(const AllowedClients& allowedClients);

// The list with LanNetworks() added (on) or removed (off), other entries kept in order; no list
// at all when nothing would be left.
AllowedClients WithLanAccess(const AllowedClients& allowedClients, bool on);

}  // namespace qor::Proxy
