#pragma once
// Whether the proxies keep a request log, and how many entries each keeps. One setting for every
// proxy; it outlives a sign-out, as the App's preference does.

#include <cstdint>

namespace qor::Proxy {

inline constexpr std::int64_t kDefaultRequestLogCapacity = 1000;
inline constexpr std::int64_t kMaxRequestLogCapacity = 10000;

struct RequestLogSetting {
  bool enabled = true;
  std::int64_t capacity = kDefaultRequestLogCapacity;  // 1 .. kMaxRequestLogCapacity entries per proxy

  friend bool operator==(const RequestLogSetting&, const RequestLogSetting&) = default;
};

}  // namespace qor::Proxy
