// Text form of floating-point values in log lines: the shortest digits that read back as the same
// number, in plain decimal for exponents -4..5 and in exponent form otherwise (1e+06, 1.25e-05).
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "logging/log.h"

namespace qor::logging {

namespace {

template <class T>
std::string shortestText(T v, std::chars_format format) {
  char text[128];
  const auto result = std::to_chars(text, text + sizeof text, v, format);
  return std::string(text, result.ptr);
}

// Exponent of the scientific form "d.ddde+XX".
int decimalExponent(std::string_view scientific) {
  const std::size_t e = scientific.find('e');
  return std::atoi(std::string(scientific.substr(e + 1)).c_str());
}

template <class T>
std::string floatText(T v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  std::string scientific = shortestText(v, std::chars_format::scientific);
  const int exponent = decimalExponent(scientific);
  if (exponent < -4 || exponent >= 6) return scientific;
  return shortestText(v, std::chars_format::fixed);
}

}  // namespace

std::string ToText(float v) { return floatText(v); }
std::string ToText(double v) { return floatText(v); }
std::string ToText(long double v) { return floatText(v); }

}  // namespace qor::logging
