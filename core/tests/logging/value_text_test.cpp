// The text form of logged values, as it appears inside the "[...]" of a line.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "logging/log.h"

namespace qor::logging {
namespace {

// Checks ToText against a table of values and the text expected for them. The conversions run
// while the table is being built, so the loop afterwards only compares finished strings, and the
// name tells which row failed.
struct TextCase {
  const char* name;
  std::string text;
  std::string expected;
};

TEST(ValueText, DefaultTextForms) {
  // A typed variable makes the call pass a null const char*; a bare nullptr has a type of its own
  // and gets its own row.
  const char* no_text = nullptr;
  // The rows for doubles sit on both sides of the switch to exponent form: 100000 is written out
  // but 1e6 is not, and 0.0001 is but 0.0000125 is not. The float 0.1f widened to double would
  // read 0.10000000149011612, so its digits must be chosen at float precision.
  const std::vector<TextCase> cases = {
      {"text as it is", ToText(std::string("ERROR: ")), "ERROR: "},
      {"null C string", ToText(no_text), "<nil>"},
      {"null pointer", ToText(nullptr), "<nil>"},
      {"error by its text", ToText(Error("bad input")), "bad input"},
      {"no error", ToText(Error()), "<nil>"},
      {"error code by its message", ToText(std::make_error_code(std::errc::connection_refused)), "Connection refused"},
      {"no error code", ToText(std::error_code()), "<nil>"},
      {"exception by its text", ToText(std::runtime_error("boom")), "boom"},
      {"bool", ToText(true), "true"},
      {"negative integer", ToText(-42), "-42"},
      {"largest unsigned", ToText(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {"fraction", ToText(1.5), "1.5"},
      {"whole double", ToText(100000.0), "100000"},
      {"large double", ToText(1e6), "1e+06"},
      {"many digits", ToText(1234567.0), "1.234567e+06"},
      {"small double", ToText(0.0001), "0.0001"},
      {"tiny double", ToText(0.0000125), "1.25e-05"},
      {"float keeps its own precision", ToText(0.1f), "0.1"},
      {"not a number", ToText(std::numeric_limits<double>::quiet_NaN()), "NaN"},
      {"minus infinity", ToText(-std::numeric_limits<double>::infinity()), "-Inf"},
      {"list", ToText(std::vector<int>{1, 2, 3}), "[1 2 3]"},
      {"empty list", ToText(std::vector<std::string>{}), "[]"},
      {"nested list", ToText(std::vector<std::vector<int>>{{1}, {2, 3}}), "[[1] [2 3]]"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(c.text, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace qor::logging
