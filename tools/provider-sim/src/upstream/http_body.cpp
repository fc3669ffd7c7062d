/*
 * Works out from a head how the body is delimited, then reads it that way. The request and
 * response rules share FramingOf and differ in what the absence of both fields means and in the
 * answers that have no body at all. The resulting BodyFraming goes to ReadBody, which expects the
 * stream to stand right behind the head. Failures come back as errors in the result.
 */
#include "upstream/http_body.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace provsim {
namespace {

using BodyResult = qor::Result<std::string>;
using FramingResult = qor::Result<BodyFraming>;

constexpr std::size_t kMaxChunkLine = 4096;

// std::from_chars accepts no leading blank, sign or "0x" and reports overflow, and the end check
// refuses leftovers: "12 " is an error, not 12.
qor::Result<std::size_t> ParseNumber(std::string_view text, int base) {
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    return {0, qor::Error("bad number: " + std::string(text))};
  }
  return {value, {}};
}

// The framing both kinds of message share: the transfer coding first, then the length.
FramingResult FramingOf(const HeaderFields& head, BodyFraming::Kind without_either) {
  const auto coding = head.Header("Transfer-Encoding");
  const std::vector<std::string> lengths = head.Headers("Content-Length");
  if (coding) {
    if (!lengths.empty()) return {{}, qor::Error("both Content-Length and Transfer-Encoding")};
    if (!EqualsIgnoringCase(*coding, "chunked")) return {{}, qor::Error("unsupported transfer coding: " + *coding)};
    return {{BodyFraming::Kind::kChunked, 0}, {}};
  }
  if (lengths.empty()) return {{without_either, 0}, {}};
  // Compared as text, so "5" twice agrees while "5" and "05" conflict.
  if (std::any_of(lengths.begin(), lengths.end(), [&](const std::string& l) { return l != lengths.front(); })) {
    return {{}, qor::Error("conflicting Content-Length fields")};
  }
  auto length = ParseNumber(lengths.front(), 10);
  if (length.err) return {{}, qor::Error("bad Content-Length: " + lengths.front())};
  if (length.value > kMaxBody) return {{}, qor::Error("body too large")};
  return {{BodyFraming::Kind::kLength, length.value}, {}};
}

// One line with its CRLF, or an error past `limit` octets.
awaitable<BodyResult> ReadLine(BufferedStream& stream, std::size_t limit, SteadyTime deadline) {
  for (;;) {
    if (const auto end = stream.Pending().find("\r\n"); end != std::string::npos) {
      co_return co_await stream.ReadExactly(end + 2, deadline);
    }
    // Limits what is buffered while no line end has arrived.
    if (stream.Pending().size() > limit) co_return BodyResult{{}, qor::Error("line too long")};
    if (auto err = co_await stream.Fill(deadline)) co_return BodyResult{{}, err};
  }
}

// "1a;name=value\r\n" gives 26.
qor::Result<std::size_t> ChunkSize(std::string_view line) {
  // ReadLine has made sure of the CRLF, so two octets can go. A bare "\r\n" leaves empty text,
  // which ParseNumber refuses.
  line.remove_suffix(2);
  line = line.substr(0, line.find(';'));
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  auto size = ParseNumber(line, 16);
  if (size.err) return {0, qor::Error("bad chunk size")};
  return size;
}

// Size lines, data and trailers are collected as received: "3\r\nabc\r\n0\r\n\r\n" comes back as
// the same 13 octets.
awaitable<BodyResult> ReadChunked(BufferedStream& stream, SteadyTime deadline) {
  std::string body;
  for (;;) {
    auto line = co_await ReadLine(stream, kMaxChunkLine, deadline);
    if (line.err) co_return line;
    const auto size = ChunkSize(line.value);
    if (size.err) co_return BodyResult{{}, size.err};
    // Appended before the zero check, so that the closing "0" line is passed on too.
    body += line.value;
    if (size.value == 0) break;
    // Size lines count towards `body` and can push it past kMaxBody; std::min then keeps the
    // subtraction from wrapping to a huge allowance. The bound also keeps `size + 2` below from
    // overflowing.
    if (size.value > kMaxBody - std::min(body.size(), kMaxBody)) co_return BodyResult{{}, qor::Error("body too large")};
    auto data = co_await stream.ReadExactly(size.value + 2, deadline);
    if (data.err) co_return data;
    if (!data.value.ends_with("\r\n")) co_return BodyResult{{}, qor::Error("chunk without line end")};
    body += data.value;
  }
  for (;;) {  // trailer fields up to the empty line
    auto line = co_await ReadLine(stream, kMaxChunkLine, deadline);
    if (line.err) co_return line;
    body += line.value;
    if (line.value == "\r\n") co_return BodyResult{std::move(body), {}};
  }
}

awaitable<BodyResult> ReadUntilClose(BufferedStream& stream, SteadyTime deadline) {
  for (;;) {
    if (stream.Pending().size() > kMaxBody) co_return BodyResult{{}, qor::Error("body too large")};
    const qor::Error err = co_await stream.Fill(deadline);
    // The peer's close is the regular end of such a body and is recognised by the error's text
    // alone, so this string must stay equal to the one the stream reports.
    if (err.Text() == "connection closed") co_return BodyResult{stream.TakePending(), {}};
    if (err) co_return BodyResult{{}, err};
  }
}

}  // namespace

FramingResult RequestBodyFraming(const HttpHead& head) { return FramingOf(head, BodyFraming::Kind::kNone); }

FramingResult ResponseBodyFraming(const HttpResponseHead& head, std::string_view method) {
  // These answers may still carry a Content-Length: a 304 with "Content-Length: 500" sends no
  // body, and waiting for 500 octets would hang until the deadline.
  const bool bodiless = method == "HEAD" || head.status < 200 || head.status == 204 || head.status == 304;
  if (bodiless) return {{BodyFraming::Kind::kNone, 0}, {}};
  return FramingOf(head, BodyFraming::Kind::kUntilClose);
}

awaitable<BodyResult> ReadBody(BufferedStream& stream, BodyFraming framing, SteadyTime deadline) {
  switch (framing.kind) {
    case BodyFraming::Kind::kNone:
      co_return BodyResult{};
    case BodyFraming::Kind::kLength:
      co_return co_await stream.ReadExactly(framing.length, deadline);
    case BodyFraming::Kind::kChunked:
      co_return co_await ReadChunked(stream, deadline);
    case BodyFraming::Kind::kUntilClose:
      co_return co_await ReadUntilClose(stream, deadline);
  }
  co_return BodyResult{};
}

}  // namespace provsim
