#pragma once
// The head of a non-SOCKS client connection as a proxy request: an HTTP request line
// (CONNECT authority, absolute URI or origin path with a Host header) or a bare TLS ClientHello
// whose server name stands for "CONNECT name:443". Clients are admitted by IP only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/inteface/user_auth.h"
#include "util/error.h"

namespace qor::httputil {

// An HTTP error answer that the client is owed before its connection is closed.
struct ErrorAnswer {
  int code = 0;
  std::string message;
};

struct Request {
  std::vector<std::uint8_t> HeadBuf;  // the head as received
  std::string remoteAddress;          // the client's "ip:port"
  std::string Host;                   // target "host:port"
  std::string Method;                 // upper case; "SNI" for a bare ClientHello
  std::string URL;                    // absolute URL of non-CONNECT requests
  std::string hostOrURL;              // second token of the request line
  inteface::BasicAuthInterface* basicAuth = nullptr;
  bool IsSNI = false;
  inteface::Auth UserAuth;            // set by BasicAuthByIp
  std::optional<ErrorAnswer> answer;  // set when the client is refused

  // Validation and absolute-URL handling of every method but CONNECT (the SNI case too).
  Error HTTP();
  // Validation and authority handling of CONNECT.
  Error HTTPS();
  bool IsHTTPS() const { return Method == "CONNECT"; }
  // Asks the validator about the client's IP; a refusal leaves a 401 answer owed.
  Error BasicAuthByIp();

  std::string getHTTPUrl() const;
  // The value of the first header line with this name (any case), else empty.
  std::string getHeader(std::string_view name) const;
  // Appends ":443" (CONNECT) or ":80" to a Host without a port.
  void addPortIfNot();
};

// Builds the request from a head already read. remoteAddress names the client for validation.
Result<Request> ParseHTTPRequest(std::span<const std::uint8_t> head, std::string remoteAddress,
                                 inteface::BasicAuthInterface& validator);

}  // namespace qor::httputil
