/*
 * Takes the host out of a "host:port" text; text that SplitHostPort refuses is cut at its first
 * colon.
 */
#include "protocol/inteface/client_ip.h"

#include "util/net_address.h"

namespace qor::inteface {

std::string ClientIP(std::string_view remoteAddress) {
  auto split = SplitHostPort(remoteAddress);
  if (split.err) return std::string(remoteAddress.substr(0, remoteAddress.find(':')));
  return std::move(split.value.host);
}

}  // namespace qor::inteface
