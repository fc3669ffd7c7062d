// Message framing of a kept-alive HTTP connection: a head (request or response) and the octets
// after it. Oracle: the body's end does not depend on how its octets arrive.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_input.h"
#include "protocol/httputil/body_framing.h"

namespace {

using qor::httputil::BodyFraming;

struct Scan {
  std::size_t taken = 0;
  bool failed = false;
  bool done = false;
};

// Feeds the octets to a new scanner in pieces of at most `piece`, each starting where the last
// result ended. `piece` must not be zero, or the loop could not advance.
Scan ScanInPieces(BodyFraming framing, std::span<const std::uint8_t> octets, std::size_t piece) {
  qor::httputil::BodyScanner scanner(framing);
  Scan scan;
  while (scan.taken < octets.size() && !scanner.Done()) {
    const std::size_t n = std::min(piece, octets.size() - scan.taken);
    const auto result = scanner.Scan(octets.subspan(scan.taken, n));
    // Checked before the addition, because a larger count could push `taken` past the end and make
    // the size subtraction wrap.
    if (result.value > n) qor::fuzz::Fail();
    scan.taken += result.value;
    if (result.err) {
      scan.failed = true;
      break;
    }
    if (result.value < n && !scanner.Done()) qor::fuzz::Fail();  // stops early only at the end
  }
  scan.done = scanner.Done();
  return scan;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qor::fuzz::Input input(data, size);
  const auto mode = input.Take(1);
  const auto headOctets = input.TakeSized();
  const auto body = input.Rest();
  const std::string_view head(reinterpret_cast<const char*>(headOctets.data()), headOctets.size());
  BodyFraming framing;
  // Bit 0 selects a response and bit 1 the method it answers: 3 parses a response to HEAD, 1 a
  // response to GET. Empty input takes the request branch.
  if (!mode.empty() && (mode[0] & 1) != 0) {
    const auto response = qor::httputil::ParseResponseHead(head, (mode[0] & 2) != 0 ? "HEAD" : "GET");
    if (response.err) return 0;
    if (response.value.status < 100 || response.value.status > 999) qor::fuzz::Fail();
    framing = response.value.framing;
  } else {
    const auto request = qor::httputil::RequestBodyFraming(head);
    if (request.err) return 0;
    if (request.value.kind == BodyFraming::Kind::UntilClose) qor::fuzz::Fail();  // a request never runs to close
    framing = request.value;
  }
  // The extra one keeps the piece above zero for an empty body.
  const Scan whole = ScanInPieces(framing, body, body.size() + 1);
  const Scan single = ScanInPieces(framing, body, 1);
  // Octet counts are compared only when scanning succeeded; after a failure only the flags must
  // agree.
  if (whole.failed != single.failed || whole.done != single.done || (!whole.failed && whole.taken != single.taken)) {
    qor::fuzz::Fail();
  }
  // With length 5 and 8 octets of body, a finished scan must have taken 5; a scan that ran out
  // before finishing is exempt.
  if (framing.kind == BodyFraming::Kind::Length && whole.done && whole.taken != framing.length) qor::fuzz::Fail();
  return 0;
}
