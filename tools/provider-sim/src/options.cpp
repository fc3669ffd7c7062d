#include "options.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>

namespace provsim {
namespace {

template <class Number>
qor::Error ParseNumber(const std::string& name, const std::string& text, Number low, Number high, Number& out) {
  Number value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "80x" fails although its start is a number. Blanks and a
  // leading plus sign fail too, and a value too large for the type is reported through ec. `out`
  // is left alone on failure.
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return qor::Error(name + " needs a number from " + std::to_string(low) + " to " + std::to_string(high));
  }
  out = value;
  return {};
}

qor::Error ParsePort(const std::string& name, const std::string& text, std::uint16_t& port) {
  return ParseNumber<std::uint16_t>(name, text, 0, 65535, port);
}

bool IsPrintableAscii(const std::string& text) {
  // Blanks, control characters and bytes outside ASCII fail. An empty string passes, so the caller
  // tests for that separately.
  return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 127; });
}

using ValueSetter = std::function<qor::Error(Options&, const std::string& name, const std::string& value)>;
using FlagSetter = std::function<void(Options&)>;

const std::map<std::string, ValueSetter>& ValueOptions() {
  static const std::map<std::string, ValueSetter> options{
      {"--account-port", [](Options& o, auto& n, auto& v) { return ParsePort(n, v, o.account_port); }},
      {"--web-port", [](Options& o, auto& n, auto& v) { return ParsePort(n, v, o.web_port); }},
      {"--upstream-port",
       [](Options& o, auto& n, auto& v) {
         return ParseNumber<std::uint16_t>(n, v, 0, 65535 - kContinentCount + 1, o.upstream_port);
       }},
      {"--accounts",
       [](Options& o, auto&, auto& v) {
         o.accounts_file = v;
         return qor::Error();
       }},
      {"--idle-close",
       [](Options& o, auto& n, auto& v) {
         std::uint32_t seconds = 0;
         auto err = ParseNumber<std::uint32_t>(n, v, 1, 3600, seconds);
         o.idle_close = std::chrono::seconds(seconds);
         return err;
       }},
      {"--areas",
       [](Options& o, auto&, auto& v) {
         o.areas_dir = v;
         return qor::Error();
       }},
      {"--payload-key",
       [](Options& o, auto&, auto& v) {
         o.payload_key = v;
         return qor::Error();
       }},
      {"--update-version",
       [](Options& o, auto& n, auto& v) {
         long long version = 0;
         auto err = ParseNumber<long long>(n, v, 1, 1'000'000'000, version);
         if (!err) o.update.version = version;
         return err;
       }},
      {"--update-url",
       [](Options& o, auto&, auto& v) {
         o.update.url = v;
         return qor::Error();
       }},
      {"--update-notes",
       [](Options& o, auto&, auto& v) {
         o.update.notes = v;
         return qor::Error();
       }},
  };
  return options;
}

const std::map<std::string, FlagSetter>& FlagOptions() {
  static const std::map<std::string, FlagSetter> flags{
      {"--update-force", [](Options& o) { o.update.force = true; }},
      {"--allow-any-target", [](Options& o) { o.allow_any_target = true; }},
      {"--help", [](Options& o) { o.help = true; }},
      {"-h", [](Options& o) { o.help = true; }},
  };
  return flags;
}

}  // namespace

std::vector<std::uint16_t> Options::UpstreamPorts() const {
  std::vector<std::uint16_t> ports;
  for (int i = 0; i < kContinentCount; ++i) {
    // Zero is repeated and not counted up, since 0, 1, 2, 3 would ask for fixed ports after the
    // first. A base of 14950 gives 14950 to 14953.
    ports.push_back(upstream_port == 0 ? 0 : static_cast<std::uint16_t>(upstream_port + i));
  }
  return ports;
}

qor::Result<Options> ParseOptions(const std::vector<std::string>& args, const OptionDefaults& defaults) {
  Options options;
  // Defaults go in before the loop so that arguments can replace them; when an option is repeated,
  // the last one wins.
  options.accounts_file = defaults.data_dir / "accounts.json";
  options.areas_dir = defaults.data_dir / "areas";
  options.payload_key = defaults.payload_key;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Only the first equals sign splits, so "--payload-key=a=b" gives the value "a=b".
    // "--accounts=" counts as having a value, an empty one.
    if (const auto equals = name.find('='); equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    // A flag written with a value, such as "--help=1", is not taken here and ends as an unknown
    // option below.
    if (const auto flag = FlagOptions().find(name); flag != FlagOptions().end() && !value) {
      flag->second(options);
      continue;
    }
    const auto setter = ValueOptions().find(name);
    if (setter == ValueOptions().end()) return {{}, qor::Error("unknown option " + args[i])};
    if (!value) {
      if (i + 1 == args.size()) return {{}, qor::Error(name + " needs a value")};
      // The next argument is taken as it stands, even if it looks like an option, and the loop
      // then skips it.
      value = args[++i];
    }
    if (auto err = setter->second(options, name, *value)) return {{}, err};
  }
  // Checked after the loop so that a key taken from the defaults has to meet the same rule.
  if (options.payload_key.empty() || !IsPrintableAscii(options.payload_key)) {
    return {{}, qor::Error("the payload key must be printable ASCII without blanks")};
  }
  return {std::move(options), {}};
}

std::string UsageText() {
  return R"(provider-sim: the provider's account service, web API and upstream proxy on loopback.

  --account-port N      account service and admin route (default 18080; 0 = a free port)
  --web-port N          web API (default 18081; 0 = a free port)
  --upstream-port N     first of the four upstream ports, one per region: common, us, sg, de
                        (default 14950 to 14953; 0 = four free ports)
  --accounts FILE       accounts file (default: provider-sim-data/accounts.json beside the program)
  --areas DIR           area data made by the build (default: provider-sim-data/areas beside it)
  --payload-key KEY     sign-in payload key (default: the build's, or $QOR_PAYLOAD_KEY)
  --update-version N    offer build N to Apps with an older build (default: no update)
  --update-force        mark the offered update as mandatory
  --update-url URL      download page of the offered update
  --update-notes HTML   release notes of the offered update
  --allow-any-target    let the upstream dial any target (default: loopback targets only)
  --idle-close SECONDS  close a kept connection of forwarded requests idle this long (default 60)
  --help                this text

At start it prints one line of JSON with its endpoints; it runs until SIGINT or SIGTERM.
)";
}

}  // namespace provsim
