#pragma once
// One request through a proxy port to an IP-echo URL, as any program on this machine would make
// it: the exit IP the upstream gave, where the echo places it, and how long the request took.

#include <chrono>
#include <cstdint>
#include <string>

namespace qor::Api {

// The echo URL when QOR_CHECK_URL does not name one: answers JSON with "ip", "city", "region"
// and "country".
inline constexpr const char* kDefaultCheckUrl = "https://ipinfo.io/json";

struct ExitCheck {
  bool ok = false;
  std::string ip;        // when ok
  std::string location;  // "city, region, country" of what the echo named; may be empty
  std::int64_t latencyMs = 0;
  std::string error;  // when not ok
};

// The URL checks go to: $QOR_CHECK_URL, else kDefaultCheckUrl.
std::string CheckUrl();

// GET `url` through the HTTP proxy on 127.0.0.1:port; each step of the request (connect, send,
// each read) waits at most `stepLimit`.
ExitCheck CheckExit(std::int64_t port, const std::string& url, std::chrono::seconds stepLimit);

}  // namespace qor::Api
