#pragma once
// Blocking GETs to the core's control API on 127.0.0.1 (no Origin, so no token is needed), each
// with its latency; a request that gets no answer within 10 seconds fails.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace qor::soak {

struct ApiAnswer {
  int status = 0;  // 0: no answer
  std::string body;
  double ms = 0;

  // Status 200 and an envelope with code 1.
  bool Succeeded() const;
  // The envelope, or a discarded value when the body is none.
  nlohmann::json Envelope() const;
};

class ApiClient {
 public:
  explicit ApiClient(std::uint16_t port) : port_(port) {}
  // `target` is "/path?query", sent as it is.
  ApiAnswer Get(const std::string& target) const;

 private:
  std::uint16_t port_;
};

// Percent-encodes every octet but the unreserved ones, for a query value.
std::string QueryValue(std::string_view text);

}  // namespace qor::soak
