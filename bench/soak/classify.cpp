#include "classify.h"

#include <array>

namespace qor::soak {

namespace {

using std::chrono::seconds;

// The core's deadline, as the client sees it on a busy machine: both ends' timers and the
// client's own loop may be late by seconds, so the span is wide; a deadline that does not hold at
// all (a tunnel cut at once, or held until the idle limit) still falls outside it.
bool Within(Clock::duration elapsed, seconds expected) {
  return elapsed >= expected - seconds(3) && elapsed <= expected + seconds(10);
}

// Faults whose outcome depends on the core's timing, which a core short of descriptors upsets.
bool Timed(const TunnelScript& script) {
  return script.behaviour == Behaviour::SlowHead || script.behaviour == Behaviour::UpstreamStall;
}

// A slow HTTP client is cut when the core's head deadline passes. A slow SOCKS5 client is cut at
// its first message, which the core takes from one read: it comes one octet at a time.
std::string_view SlowHeadShortfall(const ClientOutcome& out, const CoreDeadlines& deadlines) {
  if (out.ending != Ending::HandshakeCut) return Name(out.ending);
  const Clock::duration took = out.ended - out.started;
  if (out.script.protocol == bench::ClientKind::Socks5) return took < deadlines.head ? "" : "not-cut-at-first-message";
  return Within(took, deadlines.head) ? "" : "head-deadline-missed";
}

bool WellBehaved(const TunnelScript& script) {
  switch (script.behaviour) {
    case Behaviour::Echo:
    case Behaviour::Duplex:
    case Behaviour::Bulk:
    case Behaviour::ServerFin:
    case Behaviour::ClientFin:
      return true;
    default:
      return false;
  }
}

// How the tunnel fell short of its plan; empty when it did not.
std::string_view Shortfall(const ClientOutcome& out, const std::optional<TargetVerdict>& verdict,
                           const CoreDeadlines& deadlines) {
  const TunnelScript& script = out.script;
  if (WellBehaved(script)) {
    if (out.ending != Ending::Completed) return Name(out.ending);
    return verdict && verdict->receivedAll ? "" : "target-incomplete";
  }
  switch (script.behaviour) {
    case Behaviour::SlowHead:
      return SlowHeadShortfall(out, deadlines);
    case Behaviour::VanishReset:
    case Behaviour::VanishClose:
      if (out.ending != Ending::Vanished) return Name(out.ending);
      return verdict && verdict->endedAt > out.ended + deadlines.farEnd ? "far-end-kept-open" : "";
    case Behaviour::Refused407:
    case Behaviour::Refused502:
      // The client has its 200 or SOCKS5 success before the upstream answers: the core tells of
      // the refusal in the open tunnel with its 502 text, whole, then ends it; the refusal's own
      // octets (the 407 carries a body) never come.
      if (out.ending != Ending::InBand502) return Name(out.ending);
      return out.inBandWhole ? "" : "502-text-cut";
    case Behaviour::UpstreamReset:
      if (out.ending != Ending::EndedEarly || !out.established) return Name(out.ending);
      return verdict && verdict->receivedAll ? "not-cut" : "";
    case Behaviour::UpstreamStall:
      if (out.ending != Ending::InBand502) return Name(out.ending);
      return Within(out.ended - out.establishedAt, deadlines.answer) ? "" : "answer-deadline-missed";
    default:
      return Name(out.ending);
  }
}

// A tunnel that had started relaying is not excused by a lack of descriptors: its sockets exist.
bool OpeningFailure(const ClientOutcome& out, const std::optional<TargetVerdict>& verdict) {
  const bool relayed = out.checked > 0 || (verdict && verdict->checked > 0);
  return !relayed || Timed(out.script);
}

}  // namespace

std::string_view Name(Category category) {
  static constexpr std::array<std::string_view, kCategoryCount> kNames{"succeeded",  "expected-fault", "changed-proxy",
                                                                       "exhaustion", "aborted",        "unexpected"};
  return kNames[static_cast<std::size_t>(category)];
}

Classified Classify(const ClientOutcome& out, const std::optional<TargetVerdict>& verdict,
                    const CoreDeadlines& deadlines) {
  if (out.ending == Ending::Mismatch || (verdict && verdict->mismatch)) {
    return {Category::Unexpected, "mismatch", true};
  }
  if (out.ending == Ending::Aborted) return {Category::Aborted, "", false};
  const std::string_view cause = Shortfall(out, verdict, deadlines);
  if (cause.empty()) return {WellBehaved(out.script) ? Category::Succeeded : Category::ExpectedFault, "", false};
  if (out.script.probe) return {Category::Unexpected, cause, false};
  if (out.duringExhaustion && OpeningFailure(out, verdict)) return {Category::Exhaustion, cause, false};
  if (out.duringChange) return {Category::ChangedProxy, cause, false};
  return {Category::Unexpected, cause, false};
}

}  // namespace qor::soak
