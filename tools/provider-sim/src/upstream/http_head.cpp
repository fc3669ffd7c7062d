/*
 * Parses HTTP heads and writes them out again, working on strings only. Both public parsers go
 * through ParseHead, which hands the first line to the request or status line parser and the rest
 * to ParseFields, all filling one object. A malformed part fails the whole head, so a caller gets
 * either a full head or an error. The lookups and RewriteHttpHead then walk the stored fields in
 * the order they arrived.
 */
#include "upstream/http_head.h"

#include <algorithm>
#include <cctype>

namespace provsim {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool IsToken(std::string_view text) {
  // Taking the character as unsigned char matters: std::isalnum is undefined for the negative
  // values that octets above 127 have where char is signed.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
  });
}

bool IsHttpVersion(std::string_view text) { return text == "HTTP/1.1" || text == "HTTP/1.0"; }

qor::Error ParseRequestLine(std::string_view line, HttpHead& head) {
  const auto first = line.find(' ');
  const auto last = line.rfind(' ');
  if (first == std::string_view::npos || first == last) return qor::Error("malformed request line");
  head.method = std::string(line.substr(0, first));
  // For "GET /a HTTP/1.1" the blanks are at 3 and 6, which gives the two octets "/a". Extra blanks
  // in the line end up inside the target and are refused below.
  head.target = std::string(line.substr(first + 1, last - first - 1));
  head.version = std::string(line.substr(last + 1));
  if (!IsToken(head.method) || head.target.empty() || head.target.find(' ') != std::string::npos ||
      !IsHttpVersion(head.version)) {
    return qor::Error("malformed request line");
  }
  return {};
}

// "HTTP/1.1 200 OK"; the reason phrase may be empty or hold blanks.
qor::Error ParseStatusLine(std::string_view line, HttpResponseHead& head) {
  const auto first = line.find(' ');
  if (first == std::string_view::npos) return qor::Error("malformed status line");
  head.version = std::string(line.substr(0, first));
  const std::string_view code = line.substr(first + 1, 3);
  // Uses the length actually taken: "HTTP/1.1 20" yields a two-character code and an empty rest
  // instead of an out-of-range substr, and the size check then refuses it.
  const std::string_view after_code = line.substr(first + 1 + code.size());
  if (!IsHttpVersion(head.version) || code.size() != 3 || !(after_code.empty() || after_code.front() == ' ') ||
      !std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return qor::Error("malformed status line");
  }
  // Cannot throw, since the check above leaves exactly three digits.
  head.status = std::stoi(std::string(code));
  return {};
}

// The header fields after the first line; `text` holds them with one CRLF after each.
qor::Error ParseFields(std::string_view text, HeaderFields& fields) {
  while (!text.empty()) {
    const auto line_end = text.find("\r\n");
    const std::string_view line = text.substr(0, line_end);
    // Relies on ParseHead leaving a CRLF after each line. Without one, `line_end` would be npos
    // and adding 2 would wrap to 1.
    text.remove_prefix(line_end + 2);
    const auto colon = line.find(':');
    // The token check refuses an empty name, a blank before the colon and a continuation line that
    // starts with a blank.
    if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) {
      return qor::Error("malformed header field");
    }
    // Only the first colon separates, so "Host: a:80" keeps the value "a:80".
    fields.headers.emplace_back(std::string(line.substr(0, colon)), std::string(Trim(line.substr(colon + 1))));
  }
  return {};
}

// Splits a whole head into its first line and its fields, which `parse_first_line` and
// ParseFields read into `head`.
template <class Head, class FirstLineParser>
qor::Result<Head> ParseHead(std::string_view text, FirstLineParser parse_first_line) {
  Head head;
  // Guarantees that the searches for a line end below succeed. For a head without fields, "GET /
  // HTTP/1.1\r\n\r\n", one CRLF remains after the cut and ParseFields gets empty text, which is
  // valid.
  if (text.size() < 4 || text.substr(text.size() - 4) != "\r\n\r\n") return {{}, qor::Error("incomplete head")};
  text.remove_suffix(2);  // keep one CRLF so every line ends with one
  const auto line_end = text.find("\r\n");
  if (auto err = parse_first_line(text.substr(0, line_end), head)) return {{}, err};
  if (auto err = ParseFields(text.substr(line_end + 2), head)) return {{}, err};
  return {std::move(head), {}};
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes must be compared first, because this form of std::equal reads as many characters
  // from `b` as `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// A field that is present but empty gives an empty string; only an absent one gives nullopt.
std::optional<std::string> HeaderFields::Header(std::string_view name) const {
  for (const auto& [field, value] : headers) {
    if (EqualsIgnoringCase(field, name)) return value;
  }
  return std::nullopt;
}

std::vector<std::string> HeaderFields::Headers(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& [field, value] : headers) {
    if (EqualsIgnoringCase(field, name)) values.push_back(value);
  }
  return values;
}

bool HeaderFields::KeepsAlive() const {
  // An absent field becomes "", which matches neither word, so the version decides: false for
  // HTTP/1.0, true otherwise.
  const std::string connection = Header("Connection").value_or("");
  if (version == "HTTP/1.0") return EqualsIgnoringCase(connection, "keep-alive");
  return !EqualsIgnoringCase(connection, "close");
}

qor::Result<HttpHead> ParseHttpHead(std::string_view text) { return ParseHead<HttpHead>(text, ParseRequestLine); }

qor::Result<HttpResponseHead> ParseHttpResponseHead(std::string_view text) {
  return ParseHead<HttpResponseHead>(text, ParseStatusLine);
}

// Kept fields retain their order and spelling, but the blanks around a value are normalised: "A:b"
// goes out as "A: b". Every repetition of a dropped name is left out.
std::string RewriteHttpHead(const HttpHead& head, std::string_view target,
                            const std::vector<std::string_view>& drop_fields) {
  std::string out = head.method + " " + std::string(target) + " " + head.version + "\r\n";
  for (const auto& [field, value] : head.headers) {
    const bool dropped = std::any_of(drop_fields.begin(), drop_fields.end(),
                                     [&field](std::string_view name) { return EqualsIgnoringCase(field, name); });
    if (!dropped) out += field + ": " + value + "\r\n";
  }
  return out + "\r\n";
}

}  // namespace provsim
