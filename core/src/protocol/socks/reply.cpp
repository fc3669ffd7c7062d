/*
 * Turns a result code and an address text into the octets of a SOCKS5 reply, putting zeros where
 * the text does not parse, so a bad address never stops a reply from being built.
 */
#include "protocol/socks/reply.h"

#include <charconv>

#include "protocol/socks/address.h"
#include "protocol/socks/structs.h"
#include "util/net/ip.h"
#include "util/net_address.h"

namespace qor::socks {

namespace {

std::uint16_t PortOrZero(std::string_view text) {
  std::uint16_t port = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  // Digits must fill the whole text: "80x" stops early and "70000" overflows 16 bits, so both give
  // 0.
  return ec == std::errc() && end == text.data() + text.size() ? port : 0;
}

}  // namespace

std::vector<std::uint8_t> EncodeReply(std::uint8_t rep, std::string_view addr) {
  const auto split = SplitHostPort(addr);
  const auto ip = split.err ? std::nullopt : net::ParseIP(split.value.host);

  std::vector<std::uint8_t> out{kVersion, rep, 0x00};
  AppendAddress(out, ip.value_or(asio::ip::address(asio::ip::address_v4::any())));
  AppendPort(out, split.err ? 0 : PortOrZero(split.value.port));
  return out;
}

}  // namespace qor::socks
