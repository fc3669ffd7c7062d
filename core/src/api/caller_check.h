#pragma once
// Who may drive the control API. The user may: the App and links it shows carry the per-install
// secret, and scripts on this machine call it at a loopback address. A web page may not, even
// one on this machine: a browser sends no Origin or Sec-Fetch-* to a plain-http non-loopback
// address, and a page at localhost on another port is same-site, so without the secret only a
// request that cannot come from a page is served.

#include <string>
#include <string_view>

namespace qor::Api {

// What the API knows of one request.
struct Caller {
  bool addressAdmitted = false;  // the client's address: this machine or allowed_clients
  bool onThisMachine = false;    // the client's address is loopback or one of this machine's
  bool hasSecret = false;        // the request carries the right secret
  bool hasHost = false;
  std::string host;          // the Host header
  std::string origin;        // the Origin header, "" when absent
  std::string secFetchSite;  // the Sec-Fetch-Site header, "" when absent
};

// Every request needs an admitted address, a Host that is an IP literal or "localhost" (no DNS
// rebinding), no cross-site fetch and no foreign Origin. Then the secret suffices. Without it,
// only a caller on this machine naming a loopback Host, with no Origin and no Sec-Fetch-Site
// other than "none" (typed into the address bar), is served.
bool MayServe(const Caller& caller);

// "scheme://host[:port]" whose host is loopback, "localhost" or an address of this machine.
bool IsLocalOrigin(std::string_view origin);
// A Host header naming an IP literal or "localhost" (with or without port).
bool IsAllowedHost(std::string_view host);
// A Host header naming "localhost" or a loopback address (127.0.0.0/8, ::1).
bool IsLoopbackHost(std::string_view host);

// The credentials of an "Authorization: Bearer <secret>" header (the scheme in any letter case),
// "" for any other header; lets scripts keep the secret out of URLs and shell history.
std::string_view BearerCredentials(std::string_view authorization);

// Compares the secret a request gave with the install's in constant time; an empty expected
// secret (none could be kept) matches nothing.
bool SecretMatches(std::string_view given, std::string_view expected);

}  // namespace qor::Api
