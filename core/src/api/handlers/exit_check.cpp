/*
 * Measures one GET through a local proxy port and turns the echoed JSON into an ExitCheck.
 * CheckExit splits the URL because httplib wants the origin when the client is built and the path
 * when the request is made. Each failure returns early with its own error text, and ok becomes
 * true only after the answer has proved usable.
 */
#include "api/handlers/exit_check.h"

#include <httplib.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>

namespace qor::Api {

namespace {

// "scheme://host[:port]" and the path (with query) of a URL; none when it is not http(s).
struct SplitUrl {
  std::string origin;
  std::string path;
};

std::optional<SplitUrl> Split(const std::string& url) {
  // The first group ends at "/", "?" or "#", and the second drops the fragment:
  // host:8080/json?x=1#top, after its scheme, leaves "/json?x=1" as the path.
  static const std::regex pattern(R"(^(https?://[^/?#]+)([^#]*))");
  std::smatch match;
  if (!std::regex_search(url, match, pattern)) return std::nullopt;
  const std::string path = match[2].str();
  // A request needs a path, so a URL that stops after the host asks for "/".
  return SplitUrl{match[1].str(), path.empty() ? "/" : path};
}

std::string Location(const nlohmann::json& echo) {
  std::string location;
  for (const char* key : {"city", "region", "state", "country"}) {
    const auto found = echo.find(key);
    // Skipped before the separator is added, so city "Paris", an empty region and country "FR"
    // give "Paris, FR" with no stray comma.
    if (found == echo.end() || !found->is_string() || found->get<std::string>().empty()) continue;
    if (!location.empty()) location += ", ";
    location += found->get<std::string>();
  }
  return location;
}

}  // namespace

std::string CheckUrl() {
  const char* url = std::getenv("QOR_CHECK_URL");
  // A variable that is set but empty counts as unset.
  return url && *url ? url : kDefaultCheckUrl;
}

ExitCheck CheckExit(std::int64_t port, const std::string& url, std::chrono::seconds stepLimit) {
  ExitCheck check;
  const std::optional<SplitUrl> split = Split(url);
  if (!split) {
    check.error = "the check URL is not an http or https URL: " + url;
    return check;
  }
  httplib::Client client(split->origin);
  client.set_proxy("127.0.0.1", static_cast<int>(port));
  client.set_connection_timeout(stepLimit);
  client.set_read_timeout(stepLimit);
  client.set_write_timeout(stepLimit);
  const auto started = std::chrono::steady_clock::now();
  const httplib::Result answer = client.Get(split->path);
  // Taken before the answer is examined, so a failed request also reports how long it took.
  check.latencyMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  if (!answer) {
    check.error = "no answer from " + url + ": " + httplib::to_string(answer.error());
    return check;
  }
  if (answer->status != 200) {
    check.error = url + " answered status " + std::to_string(answer->status);
    return check;
  }
  // With exceptions turned off, bad JSON comes back as a discarded value, which the is_object test
  // below rejects.
  const nlohmann::json echo = nlohmann::json::parse(answer->body, nullptr, false);
  // The order matters: echo is const, and operator[] on a const object requires the key to exist.
  if (!echo.is_object() || !echo.contains("ip") || !echo["ip"].is_string()) {
    check.error = url + " did not answer an IP";
    return check;
  }
  check.ok = true;
  check.ip = echo["ip"].get<std::string>();
  check.location = Location(echo);
  return check;
}

}  // namespace qor::Api
