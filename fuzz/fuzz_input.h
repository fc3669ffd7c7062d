#pragma once
// Splits one fuzz input into the several messages of an exchange.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qor::fuzz {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : rest_(data, size) {}

  // The next n octets, or fewer at the end of the input.
  std::span<const std::uint8_t> Take(std::size_t n) {
    const auto taken = rest_.first(std::min(n, rest_.size()));
    rest_ = rest_.subspan(taken.size());
    return taken;
  }
  // A message whose length is given by the next octet.
  std::span<const std::uint8_t> TakeSized() {
    const auto length = Take(1);
    return Take(length.empty() ? 0 : length[0]);
  }
  std::span<const std::uint8_t> Rest() { return Take(rest_.size()); }
  bool Empty() const { return rest_.empty(); }

 private:
  std::span<const std::uint8_t> rest_;
};

// Ends the run as a crash: an oracle found the codec inconsistent.
[[noreturn]] inline void Fail() { __builtin_trap(); }

}  // namespace qor::fuzz
