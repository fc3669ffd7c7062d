/*
 * Computes each eight-octet word by hashing the seed with the word's index, so a stretch can start
 * at any offset without generating what comes before it. Fill and MatchingPrefix walk the same
 * cursor, so what one writes the other accepts at the same offset.
 */
#include "stream.h"

namespace qor::soak {

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// Eight octets of the stream, little-endian, from the word at offset index * 8.
std::uint64_t Stream::Word(std::uint64_t index) const { return Mix(seed_ ^ Mix(index)); }

// Walks the stream octet by octet from an offset.
class Stream::Cursor {
 public:
  // Offset 13 starts in word 1 at octet 5, so the first Next shifts that word right by 40 bits.
  Cursor(const Stream& stream, std::uint64_t offset)
      : stream_(stream), index_(offset / 8), shift_(offset % 8), word_(stream.Word(index_)) {}

  std::uint8_t Next() {
    const auto octet = static_cast<std::uint8_t>(word_ >> (8 * shift_));
    if (++shift_ == 8) {
      shift_ = 0;
      word_ = stream_.Word(++index_);
    }
    return octet;
  }

 private:
  const Stream& stream_;
  // Must stay declared before word_, whose initialiser reads it.
  std::uint64_t index_;
  std::size_t shift_;
  std::uint64_t word_;
};

void Stream::Fill(std::uint64_t offset, std::span<std::uint8_t> out) const {
  Cursor cursor(*this, offset);
  for (std::uint8_t& octet : out) octet = cursor.Next();
}

std::size_t Stream::MatchingPrefix(std::uint64_t offset, std::span<const std::uint8_t> got) const {
  Cursor cursor(*this, offset);
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i] != cursor.Next()) return i;
  }
  return got.size();
}

}  // namespace qor::soak
