/*
 * Turns an update offer into the JSON record sent to the App, with one download address filling
 * three fields.
 */
#include "update_offer.h"

namespace provsim {

nlohmann::ordered_json UpdateOffer::Record(const std::string& default_url) const {
  const std::string download = url.empty() ? default_url : url;
  nlohmann::ordered_json record;
  record["desc"] = notes;
  record["down_url"] = download;
  record["force_update"] = force ? "true" : "false";
  // The version goes out both as text and as a number; with none offered they are "0" and 0.
  record["show_version"] = std::to_string(version.value_or(0));
  record["version"] = version.value_or(0);
  record["download_path"] = download;
  record["exec_type"] = "deb";
  record["website_domain"] = download;
  return record;
}

}  // namespace provsim
