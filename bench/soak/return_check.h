#pragma once
// Checks the octets that come back through a tunnel against the stream that should come back.
// The core reports a failure to reach the upstream, or the upstream's refusal, inside an open
// tunnel (a SOCKS5 client has its success reply before the upstream is dialled; an HTTP client
// its "200" before the upstream answers): its "502 connect to proxy error" text is told apart
// from the stream and from damage.

#include <cstdint>
#include <span>
#include <string>

#include "stream.h"

namespace qor::soak {

struct Expected {
  const Stream* stream = nullptr;
  std::uint64_t length = 0;
  bool untilEnd = false;  // the connection's orderly end must follow the last octet
};

class ReturnCheck {
 public:
  explicit ReturnCheck(Expected expected) : expected_(expected) {}

  void Take(std::span<const std::uint8_t> octets);
  // The connection ended, in order (orderly) or by a reset or error.
  void End(bool orderly);

  bool Failed() const { return failed_; }
  bool Complete() const { return !inBand_ && checked_ == expected_.length && (!expected_.untilEnd || endedInOrder_); }
  bool EndedInOrder() const { return endedInOrder_; }
  bool InBandError() const { return inBand_; }
  bool InBandWhole() const;
  std::uint64_t Checked() const { return checked_; }

 private:
  void Check(std::span<const std::uint8_t> octets);

  const Expected expected_;
  std::uint64_t checked_ = 0;
  bool failed_ = false;
  bool endedInOrder_ = false;
  bool decided_ = false;  // whether the first octets are the stream or the core's error text
  bool inBand_ = false;
  std::string held_;  // the first octets while undecided; the error text once decided so
};

}  // namespace qor::soak
