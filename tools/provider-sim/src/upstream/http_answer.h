#pragma once
// Status answers the upstream writes itself (refusals, the echo host's replies).

#include <string>
#include <string_view>

namespace provsim {

inline constexpr std::string_view kConnectEstablished = "HTTP/1.1 200 Connection established\r\n\r\n";

// A complete answer with Content-Length; "Connection: close" unless `keep_alive`.
std::string HttpAnswer(int status, std::string_view reason, std::string_view content_type, std::string_view body,
                       bool keep_alive, std::string_view extra_fields = {});

// A plain-text answer that ends the connection.
std::string HttpRefusal(int status, std::string_view reason, std::string_view text);

// 407 with the Basic challenge.
std::string ProxyAuthRequired(std::string_view text);

}  // namespace provsim
