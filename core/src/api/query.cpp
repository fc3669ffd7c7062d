/*
 * Splits a request target's query into decoded keys and values, keeping repeated keys in order of
 * arrival. Splitting comes before decoding, so an escaped "%26" or "%3D" stays part of its value
 * instead of acting as a separator.
 */
#include "api/query.h"

namespace qor::Api {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> QueryUnescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must be present: "%4" is refused, while "%41" gives 4 * 16 + 1 = 65, the
      // letter A.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      // Skips the two digits; the loop's own step passes the percent sign.
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

Query Query::FromTarget(std::string_view target) {
  Query query;
  const auto question = target.find('?');
  if (question == std::string_view::npos) return query;
  std::string_view rest = target.substr(question + 1);
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    // Without a further "&" the rest becomes empty, which ends the loop.
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (pair.empty() || pair.find(';') != std::string_view::npos) continue;
    // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c".
    const auto equals = pair.find('=');
    const auto key = QueryUnescape(pair.substr(0, equals));
    // A bare "key" is stored with an empty value, so Has finds it.
    const auto value = QueryUnescape(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
    if (!key || !value) continue;
    query.values_[*key].push_back(*value);
  }
  return query;
}

std::string Query::Get(const std::string& key) const {
  const auto it = values_.find(key);
  return it == values_.end() || it->second.empty() ? std::string() : it->second.front();
}

bool Query::Has(const std::string& key) const { return values_.count(key) != 0; }

}  // namespace qor::Api
