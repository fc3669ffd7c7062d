/*
 * Turns the argument list into a checked SoakOptions. ParseOptions starts from the defaults and
 * looks each flag up in one table, whose setters convert the text and write the field. Check then
 * judges the finished set, so flags that depend on each other may come in any order. The first
 * complaint ends the work and goes back through the error string.
 */
#include "options.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>

namespace qor::soak {

namespace {

using Setter = std::function<void(SoakOptions&, const std::string&)>;

// The number counts the field's own unit: 5 is five seconds for --settle but five milliseconds for
// --poll-ms. Text that does not start with a number makes std::stoll throw, which ParseOptions
// catches.
template <class Duration>
Setter SetDuration(Duration SoakOptions::*field) {
  return [field](SoakOptions& o, const std::string& v) { o.*field = Duration(std::stoll(v)); };
}

// Goes through double so that one template serves whole and fractional fields: 0.001 stays a
// ratio, and 1e3 gives a count of 1000.
template <class Number>
Setter SetNumber(Number SoakOptions::*field) {
  return [field](SoakOptions& o, const std::string& v) { o.*field = static_cast<Number>(std::stod(v)); };
}

const std::map<std::string, Setter>& Setters() {
  // Built once, at the first lookup. The seed has a setter of its own because a double cannot hold
  // every 64-bit value exactly.
  static const std::map<std::string, Setter> setters{
      {"--core", [](SoakOptions& o, const std::string& v) { o.core = v; }},
      {"--bench", [](SoakOptions& o, const std::string& v) { o.bench = v; }},
      {"--seconds", SetDuration(&SoakOptions::duration)},
      {"--concurrency", SetNumber(&SoakOptions::concurrency)},
      {"--open-per-second", SetNumber(&SoakOptions::openPerSecond)},
      {"--think-ms", SetDuration(&SoakOptions::thinkMax)},
      {"--base-port", SetNumber(&SoakOptions::basePort)},
      {"--slots", SetNumber(&SoakOptions::slots)},
      {"--stable-slots", SetNumber(&SoakOptions::stableSlots)},
      {"--ports-per-slot", SetNumber(&SoakOptions::portsPerSlot)},
      {"--core-nofile", SetNumber(&SoakOptions::coreOpenFiles)},
      {"--exhaust-seconds",
       [](SoakOptions& o, const std::string& v) { o.exhaustFor = std::chrono::seconds(std::stoll(v)); }},
      {"--burst-every", SetDuration(&SoakOptions::burstEvery)},
      {"--burst-size", SetNumber(&SoakOptions::burstSize)},
      {"--poll-ms", SetDuration(&SoakOptions::pollEvery)},
      {"--slow-gap-ms", SetDuration(&SoakOptions::slowGap)},
      {"--head-deadline", SetDuration(&SoakOptions::headDeadline)},
      {"--answer-deadline", SetDuration(&SoakOptions::answerDeadline)},
      {"--far-end-seconds", SetDuration(&SoakOptions::farEnd)},
      {"--settle", SetDuration(&SoakOptions::settle)},
      {"--max-unexpected-ratio", SetNumber(&SoakOptions::maxUnexpectedRatio)},
      {"--max-rss-growth-mib", SetNumber(&SoakOptions::maxRssGrowthMiB)},
      {"--seed", [](SoakOptions& o, const std::string& v) { o.seed = std::stoull(v); }},
  };
  return setters;
}

// A program of the build beside this one.
std::string BesideUs(const char* name) {
  std::error_code ec;
  // When the link cannot be read, the path is empty and the bare name is returned, which
  // ParseOptions makes absolute against the current directory.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path() / name).string();
}

std::string Check(const SoakOptions& o) {
  if (o.duration.count() < 10) return "--seconds must be at least 10";
  if (o.concurrency == 0 || o.openPerSecond == 0) return "--concurrency and --open-per-second must be above 0";
  // At least one slot must be left to churn: ControlChurn draws from the stable count up to slots
  // - 1, a range that is empty when the two counts are equal.
  if (o.slots < 2 || o.stableSlots == 0 || o.stableSlots >= o.slots) return "--stable-slots must be 1 … --slots - 1";
  // A base port of 0 is judged as if the block began at 1024, the lowest place allowed.
  if (o.portsPerSlot == 0 || (o.basePort != 0 && o.basePort < 1024) ||
      std::max<std::size_t>(o.basePort, 1024) + PortSpan(o) > kHighestPort) {
    return "the ports (--base-port, --slots, --ports-per-slot) must lie in 1024 … 32767";
  }
  return "";
}

}  // namespace

// With the default 6 slots of 8 ports this is 10 + 7 * 8 = 66, one slot's worth more than the
// slots themselves take.
std::size_t PortSpan(const SoakOptions& o) { return 10 + (o.slots + 1) * o.portsPerSlot; }

std::optional<SoakOptions> ParseOptions(int argc, char** argv, std::string& error) {
  SoakOptions options;
  options.core = BesideUs("qor-core");
  options.bench = BesideUs("qor-bench");
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // Handled before the lookup, which insists on a value after the flag.
    if (flag == "--keep") {
      options.keepWorkDir = true;
      continue;
    }
    const auto setter = Setters().find(flag);
    if (setter == Setters().end() || i + 1 >= argc) {
      error = "unknown option or missing value: " + flag;
      return std::nullopt;
    }
    try {
      // The index moves on to the value before the setter runs, so the message below quotes the
      // text that failed. A number too large for the conversion ends up there too.
      setter->second(options, argv[++i]);
    } catch (const std::exception&) {
      error = "not a number: " + flag + " " + argv[i];
      return std::nullopt;
    }
  }
  error = Check(options);
  if (!error.empty()) return std::nullopt;
  // The programs run in a working directory of their own.
  options.core = std::filesystem::absolute(options.core).string();
  options.bench = std::filesystem::absolute(options.bench).string();
  return options;
}

std::string Usage() {
  return "usage: qor-soak [--seconds 60] [--concurrency 500] [--open-per-second 1000] [--think-ms 2000]\n"
         "                [--core PATH] [--bench PATH] [--base-port 21000] [--slots 6] [--stable-slots 4] "
         "[--ports-per-slot 8]\n"
         "                [--core-nofile N] [--exhaust-seconds S] [--burst-every 10] [--burst-size 12]\n"
         "                [--poll-ms 200] [--slow-gap-ms 1000] [--head-deadline 20] [--answer-deadline 10]\n"
         "                [--far-end-seconds 5]\n"
         "                [--settle 5] [--max-unexpected-ratio 0.001] [--max-rss-growth-mib 32] [--seed N] [--keep]\n";
}

}  // namespace qor::soak
