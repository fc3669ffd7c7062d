#include "protocol/httputil/header_fields.h"

#include <algorithm>

namespace qor::httputil {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool IsTokenChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// ASCII only and independent of the locale, so names compare the same everywhere.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The next line of text without its line end; text moves past it.
std::string_view NextLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  // Without a line feed the rest of the text is the line and nothing remains, which ends the
  // caller's loop.
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

Result<std::vector<HeaderField>> ParseHeaderFields(std::string_view head) {
  std::vector<HeaderField> fields;
  (void)NextLine(head);  // the request or status line
  while (!head.empty()) {
    const std::string_view line = NextLine(head);
    if (line.empty()) break;
    const std::size_t colon = line.find(':');
    const std::string_view name = line.substr(0, colon);
    // A folded line starts with a blank, which is no token character, so it fails here if it has a
    // colon and on the missing colon otherwise. "Name : x" fails too, for the blank before its
    // colon.
    if (colon == std::string_view::npos || name.empty() || !std::all_of(name.begin(), name.end(), IsTokenChar)) {
      return {{}, Error("bad header field: " + std::string(line.substr(0, 50)))};
    }
    fields.push_back({name, Trim(line.substr(colon + 1))});
  }
  return {std::move(fields), {}};
}

std::vector<std::string_view> FieldValues(const std::vector<HeaderField>& fields, std::string_view name) {
  std::vector<std::string_view> values;
  for (const HeaderField& field : fields) {
    if (EqualsIgnoringCase(field.name, name)) values.push_back(field.value);
  }
  return values;
}

bool ListsToken(std::string_view value, std::string_view token) {
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    if (EqualsIgnoringCase(Trim(value.substr(0, comma)), token)) return true;
    value.remove_prefix(comma == std::string_view::npos ? value.size() : comma + 1);
  }
  return false;
}

}  // namespace qor::httputil
