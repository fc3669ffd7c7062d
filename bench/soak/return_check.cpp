#include "return_check.h"

#include <algorithm>
#include <string_view>

namespace qor::soak {

namespace {

// The core's answer when it cannot reach the upstream, as it writes it into the tunnel.
constexpr std::string_view kCoreError =
    "HTTP/1.1 502 Bad Gateway \nContent-Type: text/plain; charset=utf-8\nProxy-Authenticate: Basic "
    "realm=\"proxy\"\n\nerrorMsg: connect to proxy error";
constexpr std::string_view kCoreErrorStart = kCoreError.substr(0, 13);  // "HTTP/1.1 502 "

std::span<const std::uint8_t> Octets(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

void ReturnCheck::Take(std::span<const std::uint8_t> octets) {
  if (failed_ || octets.empty()) return;
  if (decided_ && !inBand_) return Check(octets);
  held_.append(reinterpret_cast<const char*>(octets.data()), octets.size());
  if (inBand_) {
    failed_ = !kCoreError.starts_with(held_);
    return;
  }
  if (held_.size() < kCoreErrorStart.size() && kCoreErrorStart.starts_with(held_)) return;  // may still be it
  decided_ = true;
  inBand_ = held_.starts_with(kCoreErrorStart);
  if (inBand_) {
    failed_ = !kCoreError.starts_with(held_);
    return;
  }
  Check(Octets(held_));
  held_.clear();
}

void ReturnCheck::End(bool orderly) {
  endedInOrder_ = orderly;
  if (!decided_ && !held_.empty()) {
    decided_ = true;
    Check(Octets(held_));
    held_.clear();
  }
  // An orderly end comes after the whole text; a reset may cut it.
  if (inBand_ && orderly && held_ != kCoreError) failed_ = true;
}

bool ReturnCheck::InBandWhole() const { return inBand_ && held_ == kCoreError; }

void ReturnCheck::Check(std::span<const std::uint8_t> octets) {
  const std::uint64_t remaining = expected_.length - checked_;
  const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(octets.size(), remaining));
  const std::size_t good = expected_.stream->MatchingPrefix(checked_, octets.first(take));
  checked_ += good;
  if (good < take || octets.size() > remaining) failed_ = true;
}

}  // namespace qor::soak
