// The head a plain-HTTP request goes upstream with.

#include <gtest/gtest.h>

#include <string>

#include "tunnel/forwarded_head.h"

namespace qor::CommonTcp {
namespace {

std::string Forwarded(const std::string& head, std::string_view authorization) {
  const std::vector<std::uint8_t> out =
      ForwardedHead(std::span(reinterpret_cast<const std::uint8_t*>(head.data()), head.size()), authorization);
  return {out.begin(), out.end()};
}

TEST(ForwardedHead, DropsTheClientsProxyFieldsAndPutsTheAccountsLineAfterTheRequestLine) {
  constexpr std::string_view kLine = "Proxy-Authorization: Basic YTpi\r\n";
  EXPECT_EQ(Forwarded("GET http://h/ HTTP/1.1\r\nHost: h\r\nPROXY-AUTHORIZATION: Basic Yzpk\r\n"
                      "Proxy-Connection: keep-alive\r\nX-Proxy-Connection: kept\r\n\r\n",
                      kLine),
            "GET http://h/ HTTP/1.1\r\nProxy-Authorization: Basic YTpi\r\nHost: h\r\nX-Proxy-Connection: kept\r\n\r\n");
  // A SOCKS5 upstream gets no credential line; bare line feeds stay as they are.
  EXPECT_EQ(Forwarded("GET http://h/ HTTP/1.1\nProxy-Connection: close\nHost: h\n\n", {}),
            "GET http://h/ HTTP/1.1\nHost: h\n\n");
  // Without "\r\n" after the request line the account's line has no place.
  EXPECT_EQ(Forwarded("GET http://h/ HTTP/1.1\nHost: h\n\n", kLine), "GET http://h/ HTTP/1.1\nHost: h\n\n");
}

}  // namespace
}  // namespace qor::CommonTcp
