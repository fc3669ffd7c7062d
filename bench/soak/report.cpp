/*
 * Boils the outcomes of a soak down to a tally, judges the finished result and renders the verdict
 * as JSON and as text. CountOutcomes comes first: it joins each client's outcome with the target's
 * verdict on the same tunnel, and its tally must be stored in the SoakResult before Faults reads
 * it. Faults returns a sentence for each broken bound, and an empty list is the pass. Both
 * renderers take that list as an argument instead of judging again, so they agree when given the
 * same one. No state is kept between calls.
 */
#include "report.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "percentile.h"

namespace qor::soak {

namespace {

// As a double it keeps fractions when sizes are divided: 1536 KiB becomes 1.5 MiB.
constexpr double kMiB = 1024.0;  // in KiB
// Descriptors the core may hold more after the load than before it: a control-API connection
// that was open at one of the two moments.
constexpr std::size_t kDescriptorSlack = 2;
// Idle pipes the core's relay pool keeps (128 pipes, two descriptors each).
constexpr std::size_t kPooledPipeDescriptors = 256;
constexpr std::size_t kSamples = 20;

// Formats through a fixed buffer: snprintf cuts the line after 511 characters and still terminates
// it, so a long error text loses its end. The values go through C varargs, which is why callers
// pass c_str() for strings and cast 64-bit counts to unsigned long long to match %llu.
std::string Text(const char* format, auto... values) {
  char line[512];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

// Judges the sample taken after the warm-up against the one taken after the load; the peak plays
// no part.
void GrowthFaults(const SoakResult& r, std::vector<std::string>& faults) {
  const bench::DescriptorCount& start = r.start.descriptors;
  const bench::DescriptorCount& end = r.end.descriptors;
  // The slack is added to the start instead of subtracting the counts, which are unsigned and
  // would wrap when the end is lower. From 40 sockets, 42 pass and 43 are a fault.
  if (end.sockets > start.sockets + kDescriptorSlack) {
    faults.push_back(Text("socket descriptors grew from %zu to %zu", start.sockets, end.sockets));
  }
  if (end.other > start.other + kDescriptorSlack) {
    faults.push_back(Text("other descriptors grew from %zu to %zu", start.other, end.other));
  }
  // The relay pool may fill during the load, so up to 256 pipe descriptors pass whatever the start
  // was: 10 to 256 passes, 10 to 257 does not. A start above 256, say 300, becomes the bound
  // itself, with no slack.
  if (end.pipes > std::max(start.pipes, kPooledPipeDescriptors)) {
    faults.push_back(Text("pipe descriptors grew from %zu to %zu", start.pipes, end.pipes));
  }
  // The bound is in MiB and the samples are in KiB: a bound of 50 allows 51200 KiB of growth.
  if (r.end.rssKiB - r.start.rssKiB > r.options.maxRssGrowthMiB * kMiB) {
    faults.push_back(Text("RSS grew from %.1f to %.1f MiB", r.start.rssKiB / kMiB, r.end.rssKiB / kMiB));
  }
}

void ExhaustionFaults(const ExhaustionFigures& e, std::vector<std::string>& faults) {
  // When the exhaustion phase did not run, the other fields keep their false defaults, which would
  // read as a core that never recovered.
  if (!e.ran) return;
  if (!e.dropped) faults.push_back("the core's descriptors did not fall below the lowered limit once the load stopped");
  if (e.probesCompleted < e.probes) {
    faults.push_back(
        Text("after the load dropped only %zu of %zu probe tunnels completed", e.probesCompleted, e.probes));
  }
  if (!e.apiAnswered) faults.push_back("the control API did not answer after the load dropped");
}

nlohmann::json Sample(const CoreSample& s) {
  return {{"fds", s.descriptors.Total()},
          {"sockets", s.descriptors.sockets},
          {"pipes", s.descriptors.pipes},
          {"other_fds", s.descriptors.other},
          {"rss_mib", s.rssKiB / kMiB}};
}

// Per behaviour: how its tunnels ended, and how long they lived on average.
nlohmann::json WhatEachBehaviourDid(const Tally& tally) {
  nlohmann::json behaviours = nlohmann::json::object();
  for (std::size_t b = 0; b < kBehaviourCount; ++b) {
    nlohmann::json endings = nlohmann::json::object();
    std::uint64_t count = 0;
    for (std::size_t e = 0; e < kEndingCount; ++e) {
      // An ending that did not occur gets no key, so a reader must take a missing one as zero.
      if (tally.endings[b][e] > 0) endings[std::string(Name(static_cast<Ending>(e)))] = tally.endings[b][e];
      count += tally.endings[b][e];
    }
    // Rounds to a tenth of a second: 61.7 s over 5 tunnels is 12.34, scaled to 123.4, rounded to
    // 123 and written as 12.3. A behaviour with no tunnels gets 0.0 instead of a division by zero.
    endings["mean_s"] = count > 0 ? std::round(tally.seconds[b] / static_cast<double>(count) * 10) / 10 : 0.0;
    behaviours[std::string(Name(static_cast<Behaviour>(b)))] = endings;
  }
  return behaviours;
}

std::string SampleLine(const char* label, const CoreSample& s) {
  return Text("  %-6s %6zu fds (%zu sockets, %zu pipes, %zu other), RSS %.1f MiB\n", label, s.descriptors.Total(),
              s.descriptors.sockets, s.descriptors.pipes, s.descriptors.other, s.rssKiB / kMiB);
}

// One unexpected failure, for the reader who has to find its cause.
std::string Describe(const ClientOutcome& out, std::string_view cause, Clock::time_point runStart) {
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  // The first time is the tunnel's start counted from runStart and the second is its lifetime: a
  // tunnel that ran from 12 s to 15 s reads "at 12.0 s after 3.0 s". The temporary strings behind
  // c_str() live until the whole call has returned.
  return Text("tunnel %llu %s over %s, port %u: %s, ended %s at %.1f s after %.1f s (HTTP %d, SOCKS5 %d)%s%s",
              (unsigned long long)out.script.id, std::string(Name(out.script.behaviour)).c_str(),
              out.script.protocol == bench::ClientKind::Socks5 ? "SOCKS5" : "HTTP", unsigned{out.script.port},
              std::string(cause).c_str(), std::string(Name(out.ending)).c_str(), seconds(out.started - runStart),
              seconds(out.ended - out.started), out.httpStatus, out.socksReply, out.connectError.empty() ? "" : ": ",
              out.connectError.c_str());
}

}  // namespace

Tally CountOutcomes(const std::vector<ClientOutcome>& outcomes, const TargetLedger& ledger,
                    const CoreDeadlines& deadlines) {
  Tally tally;
  for (const ClientOutcome& out : outcomes) {
    // Empty when the ledger has no verdict for this tunnel; the outcome is still classified, and
    // the target's side then adds no octets.
    const std::optional<TargetVerdict> verdict = ledger.Find(out.script.id);
    const Classified classified = Classify(out, verdict, deadlines);
    ++tally.tunnels;
    tally.octetsChecked += out.checked + (verdict ? verdict->checked : 0);
    if (classified.mismatch) ++tally.mismatches;
    ++tally.byCategory[static_cast<std::size_t>(classified.category)];
    // Times in the samples count from the start of the first outcome in the list, which exists
    // whenever this loop runs. Failures past the cap are still counted in byCategory.
    if (classified.category == Category::Unexpected && tally.unexpectedSamples.size() < kSamples) {
      tally.unexpectedSamples.push_back(Describe(out, classified.cause, outcomes.front().started));
    }
    if (!classified.cause.empty()) {
      ++tally.causes[std::string(Name(classified.category)) + " " + std::string(Name(out.script.behaviour)) + "/" +
                     std::string(classified.cause)];
    }
    const auto behaviour = static_cast<std::size_t>(out.script.behaviour);
    ++tally.endings[behaviour][static_cast<std::size_t>(out.ending)];
    tally.seconds[behaviour] += std::chrono::duration<double>(out.ended - out.started).count();
    if (out.script.behaviour == Behaviour::ClientFin && out.checked == out.script.down) ++tally.halfCloseAnswers;
  }
  // Damaged heads belong to no known tunnel, so they are added once, after the loop. Faults
  // subtracts them again to get back to tunnels: 3 mismatched tunnels and 2 heads give 5 here and
  // 3 there.
  tally.damagedHeads = ledger.DamagedHeads();
  tally.mismatches += tally.damagedHeads;
  return tally;
}

std::vector<std::string> Faults(const SoakResult& r) {
  std::vector<std::string> faults;
  // A run that could not start has only default figures, and judging them would add false faults,
  // such as an empty "stopped" that differs from kCleanExit.
  if (!r.setupError.empty()) return {r.setupError};
  if (r.tally.mismatches > 0)
    faults.push_back(Text("%llu tunnels with wrong octets", (unsigned long long)r.tally.mismatches));
  if (r.crash) faults.push_back("the core ended during the run: " + *r.crash);
  // RunSoak fills "stopped" only when there was no crash, so a crash is reported once and not also
  // as an unclean end.
  if (!r.crash && r.stopped != kCleanExit) {
    faults.push_back("the core did not end cleanly when stopped: " + r.stopped);
  }
  if (r.upstreamEnded) faults.push_back("an upstream stand-in ended during the run: " + *r.upstreamEnded);
  // Mismatched tunnels have a fault of their own and are taken out of the unexpected ones. This
  // relies on Classify putting each tunnel it marks as a mismatch under Category::Unexpected;
  // otherwise the unsigned subtraction could wrap.
  const std::uint64_t mismatchedTunnels = r.tally.mismatches - r.tally.damagedHeads;
  const std::uint64_t unexpected =
      r.tally.byCategory[static_cast<std::size_t>(Category::Unexpected)] - mismatchedTunnels;
  // Reaching the bound still passes: with a ratio of 0.001 and 20000 tunnels, 20 failures pass and
  // 21 are a fault. With no tunnels at all, zero is not above zero and nothing is reported.
  if (static_cast<double>(unexpected) > r.options.maxUnexpectedRatio * static_cast<double>(r.tally.tunnels)) {
    faults.push_back(Text("%llu unexpected failures (bound %.3f%% of %llu tunnels)", (unsigned long long)unexpected,
                          r.options.maxUnexpectedRatio * 100, (unsigned long long)r.tally.tunnels));
  }
  // Failures during the exhaustion are reported by both renderers but are not judged here.
  if (r.churn.failures > 0)
    faults.push_back(Text("%llu control-API requests failed", (unsigned long long)r.churn.failures));
  // After a crash the end sample says nothing about growth, so the comparison is skipped.
  if (!r.crash) GrowthFaults(r, faults);
  ExhaustionFaults(r.exhaustion, faults);
  return faults;
}

nlohmann::json ReportJson(const SoakResult& r, const std::vector<std::string>& faults) {
  nlohmann::json categories = nlohmann::json::object();
  // Unlike the endings, categories with a zero count are written too, so the set of keys is the
  // same for each run.
  for (std::size_t c = 0; c < kCategoryCount; ++c)
    categories[std::string(Name(static_cast<Category>(c)))] = r.tally.byCategory[c];
  // The library turns a braced list into an object when each element is a pair that begins with a
  // string; an element of another shape would turn the whole list into an array.
  return {{"passed", faults.empty()},
          {"faults", faults},
          {"seed", r.seed},
          {"seconds", r.loadSeconds},
          {"concurrency", r.options.concurrency},
          {"peak_in_flight", r.peakInFlight},
          {"tunnels", r.tally.tunnels},
          {"octets_checked", r.tally.octetsChecked},
          {"mismatches", r.tally.mismatches},
          {"by_category", categories},
          {"failure_causes", r.tally.causes},
          {"endings_by_behaviour", WhatEachBehaviourDid(r.tally)},
          {"half_close_answers", r.tally.halfCloseAnswers},
          {"unexpected_samples", r.tally.unexpectedSamples},
          {"core",
           {{"fresh", Sample(r.fresh)},
            {"start", Sample(r.start)},
            {"peak", Sample(r.peak)},
            {"end", Sample(r.end)},
            {"crash", r.crash ? *r.crash : ""},
            {"stopped", r.stopped}}},
          {"api",
           {{"polls", r.churn.polls},
            {"get_proxy_list_p50_ms", bench::Percentile(r.churn.pollMs, 0.50)},
            {"get_proxy_list_p99_ms", bench::Percentile(r.churn.pollMs, 0.99)},
            {"changes", r.churn.changesByRoute},
            {"failures", r.churn.failures},
            {"failures_during_exhaustion", r.churn.failuresDuringExhaustion},
            {"failure_samples", r.churn.failureSamples}}},
          {"exhaustion",
           {{"ran", r.exhaustion.ran},
            {"limit", r.exhaustion.limit},
            {"fds_before", r.exhaustion.descriptorsBefore},
            {"dropped", r.exhaustion.dropped},
            {"seconds_to_drop", r.exhaustion.secondsToDrop},
            {"probes", r.exhaustion.probes},
            {"probes_completed", r.exhaustion.probesCompleted},
            {"api_answered", r.exhaustion.apiAnswered}}},
          {"drained", r.drained}};
}

std::string ReportText(const SoakResult& r, const std::vector<std::string>& faults) {
  std::ostringstream out;
  out << (faults.empty() ? "SOAK PASSED" : "SOAK FAILED") << Text(" (seed %llu)\n", (unsigned long long)r.seed);
  for (const std::string& fault : faults) out << "  fault: " << fault << "\n";
  out << Text("load: %.0f s, %zu tunnels in flight at most (asked %zu)\n", r.loadSeconds, r.peakInFlight,
              r.options.concurrency);
  out << Text("tunnels: %llu, octets checked: %llu (%.1f GiB), mismatches: %llu\n", (unsigned long long)r.tally.tunnels,
              (unsigned long long)r.tally.octetsChecked, static_cast<double>(r.tally.octetsChecked) / (1 << 30),
              (unsigned long long)r.tally.mismatches);
  for (std::size_t c = 0; c < kCategoryCount; ++c) {
    out << Text("  %-15s %llu\n", std::string(Name(static_cast<Category>(c))).c_str(),
                (unsigned long long)r.tally.byCategory[c]);
  }
  out << "failures by cause:\n";
  for (const auto& [cause, count] : r.tally.causes)
    out << Text("  %-50s %llu\n", cause.c_str(), (unsigned long long)count);
  out << "what each behaviour did:\n";
  // Held in a named variable because items() only refers to the object, which must outlive the
  // loop.
  const nlohmann::json behaviours = WhatEachBehaviourDid(r.tally);
  for (const auto& [behaviour, endings] : behaviours.items())
    out << "  " << behaviour << ": " << endings.dump() << "\n";
  out << Text("half-closing clients that had the target's answer: %llu\n",
              (unsigned long long)r.tally.halfCloseAnswers);
  if (!r.tally.unexpectedSamples.empty()) out << "first unexpected failures:\n";
  for (const std::string& sample : r.tally.unexpectedSamples) out << "  " << sample << "\n";
  out << "core:\n"
      << SampleLine("fresh", r.fresh) << SampleLine("start", r.start) << SampleLine("peak", r.peak)
      << SampleLine("end", r.end);
  out << Text(
      "control API: %llu polls of /getProxyList, p50 %.2f ms, p99 %.2f ms; %llu changes; failures %llu (+%llu while "
      "out of descriptors)\n",
      (unsigned long long)r.churn.polls, bench::Percentile(r.churn.pollMs, 0.50),
      bench::Percentile(r.churn.pollMs, 0.99), (unsigned long long)r.churn.changes,
      (unsigned long long)r.churn.failures, (unsigned long long)r.churn.failuresDuringExhaustion);
  if (r.exhaustion.ran) {
    out << Text(
        "descriptor exhaustion: limit %llu at %zu fds; fell below it %.1f s after the load stopped: %s; "
        "probes %zu/%zu; API answered: %s\n",
        (unsigned long long)r.exhaustion.limit, r.exhaustion.descriptorsBefore, r.exhaustion.secondsToDrop,
        r.exhaustion.dropped ? "yes" : "no", r.exhaustion.probesCompleted, r.exhaustion.probes,
        r.exhaustion.apiAnswered ? "yes" : "no");
  }
  // RunSoak fills the tail only after a crash or an unclean end, so a clean run prints nothing
  // here.
  if (!r.coreOutputTail.empty()) out << "the core's output, last lines:\n" << r.coreOutputTail;
  if (!r.workDir.empty()) out << "core's working directory kept: " << r.workDir << "\n";
  return out.str();
}

}  // namespace qor::soak
