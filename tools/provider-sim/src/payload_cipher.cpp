#include "payload_cipher.h"

#include <stdexcept>

#include "crypto_text.h"

namespace provsim {

std::string XorWithKey(std::string_view key, std::string_view data) {
  if (key.empty()) throw std::invalid_argument("empty XOR key");
  std::string out(data);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
  return out;
}

std::string EncryptPayloadWithSalts(std::string_view password, std::string_view key, std::string_view salt_t,
                                    std::string_view salt_u) {
  if (salt_t.size() != kPayloadSaltLength || salt_u.size() != kPayloadSaltLength) {
    throw std::invalid_argument("payload salts must be 13 characters");
  }
  const std::string tail = XorWithKey(key, salt_t);
  const std::string middle = XorWithKey(salt_t, salt_u);
  const std::string digest = Md5Hex(std::string(salt_u) + std::string(salt_t) + std::string(key));
  const std::string head = XorWithKey(digest, Base64Encode(password));
  return Base64Encode(head + middle + tail);
}

std::string EncryptPayload(std::string_view password, std::string_view key) {
  return EncryptPayloadWithSalts(password, key, RandomAlphanumeric(kPayloadSaltLength),
                                 RandomAlphanumeric(kPayloadSaltLength));
}

}  // namespace provsim
