#pragma once
// Query strings as the control API reads them: "&" separates parameters, "+" is a blank, "%XX"
// one octet, and a parameter whose raw text holds ";" (or a bad escape) is dropped.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::Api {

class Query {
 public:
  // `target` is the request target ("/path?query"); only the part after "?" is read.
  static Query FromTarget(std::string_view target);

  // The first value of `key`, or "" when absent.
  std::string Get(const std::string& key) const;
  bool Has(const std::string& key) const;

 private:
  std::map<std::string, std::vector<std::string>> values_;
};

// Percent-decoding with "+" as a blank; nullopt on a malformed escape.
std::optional<std::string> QueryUnescape(std::string_view text);

}  // namespace qor::Api
