/*
 * Decides from a message head how its body is delimited, then finds the body's end in octets that
 * arrive in pieces. Requests and responses share the rules for Transfer-Encoding and
 * Content-Length and differ in what they fall back to. The resulting framing sets the scanner's
 * starting state. The scanner counts plain data in bulk and passes chunk sizes, line ends and
 * trailers through a state machine one octet at a time, keeping its state between calls.
 */
#include "protocol/httputil/body_framing.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "protocol/httputil/header_fields.h"

namespace qor::httputil {

namespace {

using Kind = BodyFraming::Kind;

// A size below this limit can take one more hex digit without overflow: (2^60 - 1) * 16 + 15 is
// exactly the largest 64-bit value.
constexpr std::uint64_t kMaxChunkSize = std::uint64_t{1} << 60;

Result<BodyFraming> Unframable(std::string why) { return {{}, Error("cannot frame the body: " + why)}; }

// The value's comma-separated items; "5, 5" holds two.
std::vector<std::string_view> Items(std::string_view value) {
  // Holds at least one item on return, even for an empty value, so callers may use back()
  // unchecked.
  std::vector<std::string_view> items;
  while (true) {
    const std::size_t comma = value.find(',');
    std::string_view item = value.substr(0, comma);
    // For an all-blank item the search gives npos, which min turns into the item's size. In the
    // next line npos + 1 wraps to 0, which also leaves an empty item.
    item.remove_prefix(std::min(item.find_first_not_of(" \t"), item.size()));
    item = item.substr(0, item.find_last_not_of(" \t") + 1);
    items.push_back(item);
    if (comma == std::string_view::npos) return items;
    value.remove_prefix(comma + 1);
  }
}

// The framing both kinds of message share; `lastCodingNotChunked` is what a message whose last
// transfer coding is not chunked gets, `withoutEither` what one without any framing field gets.
Result<BodyFraming> FramingOf(const std::vector<HeaderField>& fields, Result<BodyFraming> lastCodingNotChunked,
                              Kind withoutEither) {
  const std::vector<std::string_view> codings = FieldValues(fields, "Transfer-Encoding");
  const std::vector<std::string_view> lengths = FieldValues(fields, "Content-Length");
  if (!codings.empty()) {
    // The two fields could put the body's end at different places, so neither is preferred.
    if (!lengths.empty()) return Unframable("both Content-Length and Transfer-Encoding");
    // Only the last coding of the last field counts: "gzip, chunked" is chunked, "chunked, gzip"
    // is not.
    if (!EqualsIgnoringCase(Items(codings.back()).back(), "chunked")) return lastCodingNotChunked;
    return {{Kind::Chunked, 0}, {}};
  }
  if (lengths.empty()) return {{withoutEither, 0}, {}};
  std::optional<std::uint64_t> length;
  // Repeated lengths pass if they all agree: "5, 5" gives 5, while "5, 6", an empty item or a
  // number beyond 64 bits is refused.
  for (const std::string_view value : lengths) {
    for (const std::string_view item : Items(value)) {
      std::uint64_t parsed = 0;
      const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), parsed);
      const bool digitsOnly = !item.empty() && item.front() != '-' && item.front() != '+';
      if (!digitsOnly || ec != std::errc() || end != item.data() + item.size() || (length && *length != parsed)) {
        return Unframable("bad Content-Length " + std::string(value));
      }
      length = parsed;
    }
  }
  return {{Kind::Length, *length}, {}};
}

// "HTTP/1.1 200 OK": the code, and whether the version is 1.0. Nothing when it is no status line.
std::optional<std::pair<int, bool>> StatusLine(std::string_view head) {
  const std::string_view line = head.substr(0, head.find('\n'));
  const bool v10 = line.starts_with("HTTP/1.0 ");
  if (!v10 && !line.starts_with("HTTP/1.1 ")) return std::nullopt;
  // The matched version text is 9 characters long, so this substr cannot start past the end; a
  // short line gives a shorter code, refused below.
  const std::string_view code = line.substr(9, 3);
  const std::string_view after = line.substr(9 + code.size());
  int status = 0;
  const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), status);
  // Refuses a longer number such as "2000", whose first three digits would otherwise pass as 200.
  const bool codeEnds = after.empty() || after.front() == ' ' || after.front() == '\r';
  if (code.size() != 3 || ec != std::errc() || end != code.data() + 3 || !codeEnds || status < 100) {
    return std::nullopt;
  }
  return std::pair{status, v10};
}

int HexValue(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Result<BodyFraming> RequestBodyFraming(std::string_view head) {
  Result<std::vector<HeaderField>> fields = ParseHeaderFields(head);
  if (fields.err) return {{}, fields.err};
  // A request must show its own end, since the sender still awaits an answer on the connection.
  // Hence a last coding other than chunked is an error, and no framing field means no body.
  return FramingOf(fields.value, Unframable("transfer coding without chunked last"), Kind::None);
}

Result<ResponseHead> ParseResponseHead(std::string_view head, std::string_view requestMethod) {
  const auto status = StatusLine(head);
  if (!status)
    return {{}, Error("bad status line: " + std::string(head.substr(0, std::min<std::size_t>(head.find('\n'), 50))))};
  Result<std::vector<HeaderField>> fields = ParseHeaderFields(head);
  if (fields.err) return {{}, fields.err};
  ResponseHead response;
  response.status = status->first;
  const std::vector<std::string_view> connection = FieldValues(fields.value, "Connection");
  const auto lists = [&](std::string_view token) {
    return std::any_of(connection.begin(), connection.end(), [&](std::string_view v) { return ListsToken(v, token); });
  };
  // HTTP/1.0 connections close unless "keep-alive" is listed; HTTP/1.1 ones stay open unless
  // "close" is.
  response.keepsAlive = status->second ? lists("keep-alive") : !lists("close");
  // Decided before the framing fields are looked at: a reply to HEAD may carry the Content-Length
  // of a body that is not sent, and waiting for it would stall the reader.
  const bool bodiless =
      requestMethod == "HEAD" || response.status < 200 || response.status == 204 || response.status == 304;
  if (bodiless) return {response, {}};
  Result<BodyFraming> framing =
      FramingOf(fields.value, Result<BodyFraming>{{Kind::UntilClose, 0}, {}}, Kind::UntilClose);
  if (framing.err) return {{}, framing.err};
  response.framing = framing.value;
  return {response, {}};
}

BodyScanner::BodyScanner(BodyFraming framing) {
  switch (framing.kind) {
    case Kind::None:
      state_ = State::Done;
      break;
    case Kind::Length:
      // A zero length is done at once; in Data the scanner would finish only when further octets
      // arrived.
      state_ = framing.length == 0 ? State::Done : State::Data;
      remaining_ = framing.length;
      break;
    case Kind::Chunked:
      state_ = State::ChunkSize;
      chunked_ = true;
      break;
    case Kind::UntilClose:
      state_ = State::UntilClose;
      break;
  }
}

// Returns how many of the octets belong to the body; the rest is left to the caller. With length
// 5, pieces of 3 and 4 octets give 3 and then 2. On an error the count includes the offending
// octet.
Result<std::size_t> BodyScanner::Scan(std::span<const std::uint8_t> octets) {
  std::size_t taken = 0;
  while (taken < octets.size() && state_ != State::Done) {
    if (state_ == State::UntilClose) return {octets.size(), {}};
    if (state_ == State::Data) {
      // Compared in 64 bits, as remaining_ may exceed size_t; the smaller value fits.
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, octets.size() - taken));
      taken += n;
      remaining_ -= n;
      if (remaining_ == 0) state_ = chunked_ ? State::ChunkDataCR : State::Done;
      continue;
    }
    if (Error err = Step(octets[taken++])) return {taken, std::move(err)};
  }
  return {taken, {}};
}

// Consumes one octet of chunk syntax. Chunk data does not come here, as Scan skips it in bulk.
Error BodyScanner::Step(std::uint8_t octet) {
  const auto expect = [&](std::uint8_t wanted, State next) {
    if (octet != wanted) return Error("bad chunked body");
    state_ = next;
    return Error();
  };
  switch (state_) {
    case State::ChunkSize:
      if (const int digit = HexValue(octet); digit >= 0) {
        if (remaining_ >= kMaxChunkSize) return Error("bad chunked body: chunk too large");
        // Digits shift in from the left: "1a" gives 1, then 26. Data has counted remaining_ down
        // to 0 before the next size begins.
        remaining_ = remaining_ * 16 + static_cast<std::uint64_t>(digit);
        sizeHasDigit_ = true;
        return Error();
      }
      if (!sizeHasDigit_) return Error("bad chunked body");
      if (octet == '\r') return expect('\r', State::ChunkSizeLF);
      // Here expect compares the octet with itself, so it just changes the state.
      if (octet == ';' || octet == ' ' || octet == '\t') return expect(octet, State::ChunkExtension);
      return Error("bad chunked body");
    case State::ChunkExtension:
      if (octet == '\n') return Error("bad chunked body");
      if (octet == '\r') state_ = State::ChunkSizeLF;
      return Error();
    case State::ChunkSizeLF:
      // Reset so that the next chunk's size line needs a digit of its own.
      sizeHasDigit_ = false;
      // Size 0 marks the last chunk: "0\r\n\r\n" goes through ChunkSizeLF, TrailerStart and
      // FinalLF to Done.
      return expect('\n', remaining_ == 0 ? State::TrailerStart : State::Data);
    case State::ChunkDataCR:
      return expect('\r', State::ChunkDataLF);
    case State::ChunkDataLF:
      return expect('\n', State::ChunkSize);
    case State::TrailerStart:
      // A CR at the start of a line means the empty line that ends the body; anything else but LF
      // begins a trailer field, which is skipped unread.
      state_ = octet == '\r' ? State::FinalLF : State::TrailerLine;
      return octet == '\n' ? Error("bad chunked body") : Error();
    case State::TrailerLine:
      if (octet == '\n') return Error("bad chunked body");
      if (octet == '\r') state_ = State::TrailerLF;
      return Error();
    case State::TrailerLF:
      return expect('\n', State::TrailerStart);
    case State::FinalLF:
      return expect('\n', State::Done);
    default:
      return Error("bad chunked body");
  }
}

}  // namespace qor::httputil
