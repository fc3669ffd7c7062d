#pragma once
// A short text held in place, for records that must be written without allocating: at most
// Capacity octets, a longer text cut at the last whole UTF-8 character that fits.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qor::CommonTcp {

template <std::size_t Capacity>
class FixedText {
  static_assert(Capacity > 0 && Capacity < 256, "the length is kept in one octet");

 public:
  FixedText() = default;
  explicit FixedText(std::string_view text) { Assign(text); }

  void Assign(std::string_view text) {
    std::size_t size = text.size();
    if (size > Capacity) {
      size = Capacity;
      // Back over continuation octets (10xxxxxx) to the start of the character that did not fit.
      while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
    }
    for (std::size_t i = 0; i < size; ++i) chars_[i] = text[i];
    size_ = static_cast<std::uint8_t>(size);
  }
  std::string_view View() const { return {chars_.data(), size_}; }
  static constexpr std::size_t kCapacity = Capacity;

 private:
  std::array<char, Capacity> chars_{};
  std::uint8_t size_ = 0;
};

}  // namespace qor::CommonTcp
