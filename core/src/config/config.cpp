/*
 * Supplies the starting values that a stored configuration is decoded over.
 */
#include "config/config.h"

namespace qor::Proxy {

Config DefaultConfig() {
  Config config;
  config.ProxyUrl = "127.0.0.1:4950";
  config.ProxyServiceType = "http";
  config.ProxyName = "TcpProxy";
  return config;
}

}  // namespace qor::Proxy
