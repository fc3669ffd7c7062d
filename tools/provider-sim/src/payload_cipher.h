#pragma once
// The sign-in payload's password form: the App recovers the password from `info.pwd` with
// a key shared at build time. EncryptPayload produces that form.
//
// Layout of the decoded octets: head | middle | tail, with
//   tail   = t XOR key                      (13 octets; t is a random 13-character salt)
//   middle = u XOR t                        (13 octets; u is a second random salt)
//   head   = base64(password) XOR md5hex(u + t + key)   (key cycled over the data)
// and the whole sent as base64. Salts are alphanumeric, so every XOR stays below 128 and the
// App's UTF-8 view of each character equals its octet.

#include <string>
#include <string_view>

namespace provsim {

inline constexpr std::size_t kPayloadSaltLength = 13;

// XOR of each data octet with the key octet at the same position modulo the key's length.
// The key must not be empty.
std::string XorWithKey(std::string_view key, std::string_view data);

// `salt_t` and `salt_u` must be kPayloadSaltLength ASCII characters; the key ASCII.
std::string EncryptPayloadWithSalts(std::string_view password, std::string_view key, std::string_view salt_t,
                                    std::string_view salt_u);

// Fresh random salts on every call.
std::string EncryptPayload(std::string_view password, std::string_view key);

}  // namespace provsim
