#pragma once
// Failures are values carrying a fixed text, often followed by ",ERR: " and the cause.

#include <optional>
#include <string>
#include <utility>

namespace qor {

class [[nodiscard]] Error {
 public:
  Error() = default;  // no error
  explicit Error(std::string text) : text_(std::move(text)) {}

  explicit operator bool() const noexcept { return text_.has_value(); }
  // The failure's text; empty for "no error".
  const std::string& Text() const noexcept {
    static const std::string none;
    return text_ ? *text_ : none;
  }
  friend bool operator==(const Error&, const Error&) = default;

 private:
  std::optional<std::string> text_;
};

// A value together with an error, for routines that return both (a partly decoded
// configuration and the decoding error, say). `err` unset means success.
template <class T>
struct [[nodiscard]] Result {
  T value{};
  Error err;
};

}  // namespace qor
