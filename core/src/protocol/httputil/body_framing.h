#pragma once
// Where an HTTP/1.x message's body ends, read from its head, for a proxy that passes several
// messages over one connection and must find each next head exactly. No I/O.

#include <cstdint>
#include <span>
#include <string_view>

#include "util/error.h"

namespace qor::httputil {

struct BodyFraming {
  enum class Kind { None, Length, Chunked, UntilClose };
  Kind kind = Kind::None;
  std::uint64_t length = 0;  // Length only
};

// A request's body: chunked, Content-Length, or none. Both at once, a last transfer coding that is
// not chunked, or lengths that are not one decimal number cannot be framed: an error, never a guess.
Result<BodyFraming> RequestBodyFraming(std::string_view head);
inline Result<BodyFraming> RequestBodyFraming(std::span<const std::uint8_t> head) {
  return RequestBodyFraming(std::string_view(reinterpret_cast<const char*>(head.data()), head.size()));
}

struct ResponseHead {
  int status = 0;
  bool keepsAlive = true;  // HTTP/1.1 unless "Connection: close"; HTTP/1.0 only with keep-alive
  BodyFraming framing;
};

// A response head ("HTTP/1.1 200 OK" and its fields) to a request made with `requestMethod`: no
// body after HEAD, 1xx, 204 and 304; without chunked or Content-Length the body runs until close.
Result<ResponseHead> ParseResponseHead(std::string_view head, std::string_view requestMethod);

// Follows a body as its octets pass by, unchanged, to tell where it ends.
class BodyScanner {
 public:
  explicit BodyScanner(BodyFraming framing);

  // How many of these octets, which follow what was scanned before, belong to the body: all of
  // them, or those up to its end. Bad chunk syntax is an error.
  Result<std::size_t> Scan(std::span<const std::uint8_t> octets);
  bool Done() const { return state_ == State::Done; }
  // The body runs until the connection closes: its end is the end of the stream.
  bool EndsAtClose() const { return state_ == State::UntilClose; }

 private:
  enum class State {
    Data,  // `remaining` octets of a chunk or a Content-Length body
    UntilClose,
    ChunkSize,       // hex digits
    ChunkExtension,  // after the size, up to CR
    ChunkSizeLF,
    ChunkDataCR,
    ChunkDataLF,
    TrailerStart,  // CR here ends the body
    TrailerLine,
    TrailerLF,
    FinalLF,
    Done,
  };

  // One octet of the chunk framing around the data.
  Error Step(std::uint8_t octet);

  State state_;
  bool chunked_ = false;
  bool sizeHasDigit_ = false;
  std::uint64_t remaining_ = 0;
};

}  // namespace qor::httputil
