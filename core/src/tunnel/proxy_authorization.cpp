#include "tunnel/proxy_authorization.h"

#include <openssl/evp.h>

namespace qor::CommonTcp {

namespace {

std::string Base64(std::string_view text) {
  std::string encoded(4 * ((text.size() + 2) / 3), '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  encoded.resize(static_cast<std::size_t>(length));
  return encoded;
}

}  // namespace

std::string ProxyAuthorizationLine(std::string_view name, std::string_view password) {
  std::string credentials;
  if (!name.empty() && !password.empty()) {
    credentials.append(name).append(":").append(password);
  }
  return "Proxy-Authorization: Basic " + Base64(credentials) + "\r\n";
}

}  // namespace qor::CommonTcp
