#include "api/cors.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <asio/ip/address.hpp>
#include <cctype>
#include <string>

namespace qor::Middlewares {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The host of "host", "host:port", "[v6]" or "[v6]:port".
std::string HostPart(std::string_view authority) {
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    return close == std::string_view::npos ? std::string() : std::string(authority.substr(1, close - 1));
  }
  const auto colon = authority.find(':');
  if (colon != std::string_view::npos && authority.find(':', colon + 1) != std::string_view::npos) {
    return std::string(authority);  // a bare IPv6 literal
  }
  return std::string(authority.substr(0, colon));
}

bool IsOwnAddress(const asio::ip::address& address) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* it = list; it != nullptr && !found; it = it->ifa_next) {
    if (it->ifa_addr == nullptr) continue;
    if (it->ifa_addr->sa_family == AF_INET && address.is_v4()) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
      found = address.to_v4().to_uint() == ntohl(in->sin_addr.s_addr);
    } else if (it->ifa_addr->sa_family == AF_INET6 && address.is_v6()) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(it->ifa_addr);
      asio::ip::address_v6::bytes_type bytes;
      std::copy_n(in6->sin6_addr.s6_addr, 16, bytes.begin());
      found = address.to_v6().to_bytes() == bytes;
    }
  }
  ::freeifaddrs(list);
  return found;
}

void SetCorsHeaders(const std::string& origin, httplib::Response& res) {
  res.set_header("Access-Control-Allow-Origin", origin);
  res.set_header("Access-Control-Allow-Methods", "POST, GET, OPTIONS, PUT, DELETE, UPDATE");
  res.set_header("Access-Control-Allow-Headers",
                 "Origin, X-Requested-With, Content-Type, Accept, Authorization,session-id");
  res.set_header("Access-Control-Expose-Headers",
                 "Content-Length, Access-Control-Allow-Origin, Access-Control-Allow-Headers, Cache-Control, "
                 "Content-Language, Content-Type");
  res.set_header("Access-Control-Allow-Credentials", "false");
}

httplib::Server::HandlerResponse Refuse(httplib::Response& res) {
  res.status = 403;
  res.set_content("403 forbidden", "text/plain; charset=utf-8");
  return httplib::Server::HandlerResponse::Handled;
}

}  // namespace

bool IsLocalOrigin(std::string_view origin) {
  const auto scheme_end = origin.find("://");
  if (scheme_end == std::string_view::npos) return false;
  std::string_view authority = origin.substr(scheme_end + 3);
  authority = authority.substr(0, authority.find('/'));
  const std::string host = Lower(HostPart(authority));
  if (host == "localhost") return true;
  std::error_code ec;
  const asio::ip::address address = asio::ip::make_address(host, ec);
  if (ec) return false;
  return address.is_loopback() || IsOwnAddress(address);
}

bool IsAllowedHost(std::string_view host_header) {
  const std::string host = Lower(HostPart(host_header));
  if (host == "localhost") return true;
  std::error_code ec;
  (void)asio::ip::make_address(host, ec);
  return !ec;
}

httplib::Server::HandlerResponse Cors(const httplib::Request& req, httplib::Response& res) {
  const std::string origin = req.get_header_value("Origin");
  if (req.has_header("Host") && !IsAllowedHost(req.get_header_value("Host"))) return Refuse(res);
  if (Lower(req.get_header_value("Sec-Fetch-Site")) == "cross-site") return Refuse(res);
  if (!origin.empty()) {
    if (!IsLocalOrigin(origin)) return Refuse(res);
    SetCorsHeaders(origin, res);
  }
  if (req.method == "OPTIONS") {
    res.status = 204;
    return httplib::Server::HandlerResponse::Handled;
  }
  return httplib::Server::HandlerResponse::Unhandled;
}

}  // namespace qor::Middlewares
