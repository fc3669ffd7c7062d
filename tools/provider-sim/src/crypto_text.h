#pragma once
// Text-in, text-out wrappers over OpenSSL for the few primitives the simulator needs.

#include <optional>
#include <string>
#include <string_view>

namespace provsim {

// Standard base64 with padding.
std::string Base64Encode(std::string_view bytes);
// Strict standard base64 (padding required, no whitespace); nothing for malformed input.
std::optional<std::string> Base64Decode(std::string_view text);
// MD5 of the octets as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view bytes);
// `length` characters drawn from [0-9A-Za-z] by the system's secure generator.
std::string RandomAlphanumeric(std::size_t length);
// Compares without an early exit, so a password check leaks no prefix length.
bool EqualInConstantTime(std::string_view a, std::string_view b);

}  // namespace provsim
