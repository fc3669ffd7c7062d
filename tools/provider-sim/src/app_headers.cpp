/*
 * Refuses requests whose headers do not fit what the App sends, before a route's own handler sees
 * them. RequireAppHeaders wraps the handler and calls CheckAppHeaders with the current time for
 * each request. The checks run in a fixed order, first the rule table, then the timestamp, then
 * the user name pair, and the first failure supplies the error text.
 */
#include "app_headers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <utility>

#include "envelope.h"

namespace provsim {
namespace {

bool IsDecimal(std::string_view text) {
  return !text.empty() && text.size() <= 18 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsFreshTimestamp(std::string_view text, std::chrono::system_clock::time_point now) {
  if (!IsDecimal(text)) return false;
  long long seconds = 0;
  std::from_chars(text.data(), text.data() + text.size(), seconds);
  const auto sent = std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
  // The earlier time is taken from the later one, so a clock ahead and a clock behind are treated
  // alike: with a tolerance of 300 seconds, 200 either way passes and 301 fails.
  const auto skew = sent > now ? sent - now : now - sent;
  return skew <= kTimestampTolerance;
}

struct HeaderRule {
  const char* name;
  bool (*valid)(std::string_view value);
};

bool NonEmpty(std::string_view value) { return !value.empty(); }
bool IsPlatform(std::string_view value) { return value == "mac_apm"; }
bool IsLanguage(std::string_view value) { return value == "en" || value == "zh_hk"; }
bool IsChannel(std::string_view value) { return value == "normal"; }
bool IsOem(std::string_view value) { return value == "roreriro"; }

// "union-id" is not among them: the App sends it empty when the machine has no identifier, and
// cpp-httplib drops header fields with empty values, so absent and empty cannot be told apart.
constexpr std::array<HeaderRule, 6> kRules{{
    {"platform", IsPlatform},
    {"language", IsLanguage},
    {"lang", NonEmpty},
    {"channel", IsChannel},
    {"version", NonEmpty},
    {"oem", IsOem},
}};

}  // namespace

qor::Error CheckAppHeaders(const httplib::Request& request, std::chrono::system_clock::time_point now) {
  for (const auto& rule : kRules) {
    // Presence is tested first because an absent header reads as an empty string and would
    // otherwise be reported as invalid.
    if (!request.has_header(rule.name)) return qor::Error(std::string("missing header: ") + rule.name);
    if (!rule.valid(request.get_header_value(rule.name))) {
      return qor::Error(std::string("invalid header: ") + rule.name);
    }
  }
  if (!request.has_header("timestamp")) return qor::Error("missing header: timestamp");
  if (!IsFreshTimestamp(request.get_header_value("timestamp"), now)) {
    return qor::Error("invalid header: timestamp");
  }
  // The App sends "uid" and "username" together, with the same value.
  if (request.has_header("uid") != request.has_header("username") ||
      request.get_header_value("uid") != request.get_header_value("username")) {
    // Both absent passes, as they then compare as equal empty strings; one without the other
    // fails.
    return qor::Error("invalid header: username");
  }
  return {};
}

httplib::Server::Handler RequireAppHeaders(httplib::Server::Handler handler) {
  return [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
    if (auto err = CheckAppHeaders(request, std::chrono::system_clock::now())) {
      AnswerFailure(response, err.Text());
      return;
    }
    handler(request, response);
  };
}

}  // namespace provsim
