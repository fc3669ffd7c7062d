/*
 * Builds the JSON form of a traffic snapshot, using ordered JSON so the keys keep the order
 * written here.
 */
#include "api/handlers/traffic_json.h"

#include <string>

namespace qor::Api {

using CommonTcp::FailureCause;

nlohmann::ordered_json TrafficJson(const CommonTcp::TrafficSnapshot& traffic) {
  nlohmann::ordered_json failures = nlohmann::ordered_json::object();
  // Walks the whole cause enumeration, so causes with a count of zero appear too; the counts are
  // indexed by the enum's value.
  for (std::size_t i = 0; i < CommonTcp::kFailureCauses; ++i) {
    failures[std::string(CommonTcp::CauseName(static_cast<FailureCause>(i)))] = traffic.failures[i];
  }
  nlohmann::ordered_json lastFailure = nullptr;
  // A time of 0 stands for no failure yet and leaves the field null.
  if (traffic.lastFailureMs != 0) {
    lastFailure = {{"cause", CommonTcp::CauseName(traffic.lastCause)},
                   {"text", traffic.lastFailure},
                   {"time", traffic.lastFailureMs}};
  }
  return {{"status", traffic.Status()},
          {"open", traffic.open},
          {"opened", traffic.opened},
          {"up", traffic.up},
          {"down", traffic.down},
          {"failures", std::move(failures)},
          {"last_success_time", traffic.lastSuccessMs},
          {"last_failure", std::move(lastFailure)}};
}

}  // namespace qor::Api
