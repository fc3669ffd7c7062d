#pragma once
// The client credentials that the protocol codecs hand to the connection handler, and the
// validator they consult before serving a client.

#include <string>
#include <string_view>

namespace qor::inteface {

// What a client presented: the SOCKS5 user name and password (empty when it was admitted by
// its address) and its IP address.
struct Auth {
  std::string Account;
  std::string Password;
  std::string UserIP;
};

// Decides which clients the proxy ports serve. Called from many connection tasks at once, so
// implementations must be safe for concurrent calls.
class BasicAuthInterface {
 public:
  virtual ~BasicAuthInterface() = default;

  // May a client at this IP use the proxy at all? Asked first on every path, credentials or not.
  virtual bool ValidationUserByIp(std::string_view ip) = 0;
  // Are these SOCKS5 credentials acceptable?
  virtual bool ValidationUserFlowByUserPass(std::string_view user, std::string_view password) = 0;
};

}  // namespace qor::inteface
