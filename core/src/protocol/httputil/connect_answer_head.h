#pragma once
// Where an HTTP upstream's answer to CONNECT ends, as its octets arrive. The head runs up to and
// including the first empty line ("\r\n\r\n"); the octets after it are the tunnel's first ones,
// which may come in the same read. No I/O.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qor::httputil {

// An answer head (empty line included) longer than this is not an HTTP answer.
inline constexpr std::size_t kConnectAnswerMaxSize = 8192;

class ConnectAnswerHead {
 public:
  enum class Step { NeedMore, Done, TooLong };

  // Takes the octets of one read, which follow those of the reads before.
  Step Add(std::span<const std::uint8_t> octets);
  // Once Done: the octets received after the head.
  std::vector<std::uint8_t> Rest() const;
  // Once Done: the head's first line, without its line end ("HTTP/1.1 200 Connection established").
  std::string_view StatusLine() const;

 private:
  std::vector<std::uint8_t> received_;
  std::size_t end_ = 0;  // just past the head's empty line, once found
};

}  // namespace qor::httputil
