#pragma once
// The simulator's command line.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "update_offer.h"
#include "util/error.h"

namespace provsim {

inline constexpr std::uint16_t kDefaultAccountPort = 18080;
inline constexpr std::uint16_t kDefaultWebPort = 18081;
inline constexpr std::uint16_t kDefaultUpstreamPort = 14950;  // and the next three
inline constexpr int kContinentCount = 4;                     // common, us, sg, de

struct Options {
  std::string host = "127.0.0.1";
  std::uint16_t account_port = kDefaultAccountPort;
  std::uint16_t web_port = kDefaultWebPort;
  std::uint16_t upstream_port = kDefaultUpstreamPort;
  std::filesystem::path accounts_file;
  std::filesystem::path areas_dir;
  std::string payload_key;
  UpdateOffer update;
  bool allow_any_target = false;
  // How long a kept connection of forwarded requests may wait for its next request before the
  // upstream closes it, as real providers do (theirs are about a minute).
  std::chrono::seconds idle_close{60};
  bool help = false;

  // One port per continent: upstream_port and the three after it, or four free ports for 0.
  std::vector<std::uint16_t> UpstreamPorts() const;
};

// Where the build puts the default accounts file and the area data, beside the program.
struct OptionDefaults {
  std::filesystem::path data_dir;
  std::string payload_key;
};

qor::Result<Options> ParseOptions(const std::vector<std::string>& args, const OptionDefaults& defaults);
std::string UsageText();

}  // namespace provsim
