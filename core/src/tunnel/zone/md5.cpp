/*
 * Hashes text with OpenSSL's one-shot digest and spells it in hexadecimal, throwing if the digest
 * call fails.
 */
#include "tunnel/zone/md5.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace qor::zone {

std::string Md5(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("md5 digest failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    // High nibble first: octet 0x3A becomes "3a".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

}  // namespace qor::zone
