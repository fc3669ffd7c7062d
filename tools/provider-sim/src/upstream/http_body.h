#pragma once
// How an HTTP/1.x message's body is delimited, and reading one whole, octets exactly as they came
// (chunk framing included), so that it can be passed on unchanged.

#include <cstddef>
#include <string>
#include <string_view>

#include "upstream/buffered_stream.h"
#include "upstream/http_head.h"
#include "util/error.h"

namespace provsim {

// The largest body the upstream carries in one message.
inline constexpr std::size_t kMaxBody = 64 * 1024 * 1024;

struct BodyFraming {
  enum class Kind { kNone, kLength, kChunked, kUntilClose };
  Kind kind = Kind::kNone;
  std::size_t length = 0;  // kLength
};

// Content-Length, chunked or none. Both at once, another transfer coding, or a length that is not
// one decimal number (repeated fields must agree) cannot be framed: an error, never a guess.
qor::Result<BodyFraming> RequestBodyFraming(const HttpHead& head);
// The same for the answer to a request made with `method`: no body for HEAD, 1xx, 204 and 304,
// and without either field the body runs until the connection closes.
qor::Result<BodyFraming> ResponseBodyFraming(const HttpResponseHead& head, std::string_view method);

awaitable<qor::Result<std::string>> ReadBody(BufferedStream& stream, BodyFraming framing, SteadyTime deadline);

}  // namespace provsim
