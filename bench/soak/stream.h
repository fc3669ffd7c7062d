#pragma once
// The octets a soak tunnel carries: a pseudo-random stream fixed by a 64-bit seed, so that either
// end can make or check any stretch of it from its offset alone.

#include <cstddef>
#include <cstdint>
#include <span>

namespace qor::soak {

class Stream {
 public:
  explicit Stream(std::uint64_t seed) : seed_(seed) {}

  // The octets at [offset, offset + out.size()).
  void Fill(std::uint64_t offset, std::span<std::uint8_t> out) const;
  // How many of `got` match the stream from `offset` on before the first that does not
  // (got.size() when all do).
  std::size_t MatchingPrefix(std::uint64_t offset, std::span<const std::uint8_t> got) const;

 private:
  class Cursor;

  std::uint64_t Word(std::uint64_t index) const;

  std::uint64_t seed_;
};

// A 64-bit mix of x (splitmix64's finaliser): seeds for streams and choices alike.
std::uint64_t Mix(std::uint64_t x);

}  // namespace qor::soak
