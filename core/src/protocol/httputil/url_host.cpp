/*
 * Finds a URL's host and port by cutting the text down in steps: fragment, scheme, query, path,
 * then user information. What remains is checked for a closed bracket and a decimal port and
 * returned as written. Each error text quotes the complete input URL, not the part being examined.
 */
#include "protocol/httputil/url_host.h"

#include <algorithm>

namespace qor::httputil {

namespace {

bool IsControl(char c) {
  const auto octet = static_cast<unsigned char>(c);
  return octet < 0x20 || octet == 0x7F;
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct SchemeSplit {
  std::string_view scheme;
  std::string_view rest;
  bool missingScheme = false;  // the URL begins with ":"
};

SchemeSplit SplitScheme(std::string_view url) {
  for (std::size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    if (IsAlpha(c)) continue;
    if (IsDigit(c) || c == '+' || c == '-' || c == '.') {
      if (i == 0) return {{}, url};
      continue;
    }
    if (c == ':') {
      if (i == 0) return {{}, url, true};
      // A bare "h:81" splits into scheme "h" and rest "81", so UrlHost returns an empty host for
      // it without an error.
      return {url.substr(0, i), url.substr(i + 1)};
    }
    return {{}, url};
  }
  return {{}, url};
}

// "" or ":" followed by decimal digits.
bool IsOptionalPort(std::string_view colonPort) {
  if (colonPort.empty()) return true;
  // A lone ":" passes because all_of is true for an empty range, so "h:" is accepted. The number's
  // range is not checked.
  return colonPort.front() == ':' && std::all_of(colonPort.begin() + 1, colonPort.end(), IsDigit);
}

}  // namespace

Result<std::string> UrlHost(std::string_view url) {
  const auto fail = [url](const std::string& reason) {
    return Result<std::string>{{}, Error("parse \"" + std::string(url) + "\": " + reason)};
  };
  if (std::any_of(url.begin(), url.end(), IsControl)) {
    return fail("net/url: invalid control character in URL");
  }

  std::string_view rest = url.substr(0, url.find('#'));
  const SchemeSplit split = SplitScheme(rest);
  if (split.missingScheme) return fail("missing protocol scheme");
  rest = split.rest.substr(0, split.rest.find('?'));

  // Without a scheme, three slashes begin a path: "///x" has no host.
  if (!rest.starts_with("//") || (split.scheme.empty() && rest.starts_with("///"))) {
    if (split.scheme.empty() && !rest.starts_with('/')) {
      const std::size_t colon = rest.find(':');
      // With no slash, find gives npos, the largest value, so a colon at any position counts as in
      // the first segment.
      if (colon != std::string_view::npos && colon < rest.find('/')) {
        return fail("first path segment in URL cannot contain colon");
      }
    }
    return {std::string(), {}};
  }

  std::string_view authority = rest.substr(2);
  authority = authority.substr(0, authority.find('/'));
  // The last "@" ends the user information: "u@v@h:81" yields "h:81".
  const std::size_t at = authority.rfind('@');
  const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);

  std::string_view colonPort;
  if (host.starts_with('[')) {
    const std::size_t close = host.rfind(']');
    if (close == std::string_view::npos) return fail("missing ']' in host");
    colonPort = host.substr(close + 1);
  } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    colonPort = host.substr(colon);
  }
  if (!IsOptionalPort(colonPort)) {
    return fail("invalid port \"" + std::string(colonPort) + "\" after host");
  }
  return {std::string(host), {}};
}

}  // namespace qor::httputil
