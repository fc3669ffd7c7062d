#pragma once
// What the update check answers. Without an offered version it always says "no update".

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace provsim {

struct UpdateOffer {
  std::optional<long long> version;  // build number offered to older Apps
  bool force = false;
  std::string notes = "<p>Bug fixes and improvements.</p>";
  std::string url;  // download page; the simulator's own page when empty

  // Whether an App of this build number is offered the update.
  bool Offers(long long app_build) const { return version && app_build < *version; }
  // The update record of the answer.
  nlohmann::ordered_json Record(const std::string& default_url) const;
};

}  // namespace provsim
