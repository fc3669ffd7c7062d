#include "protocol/socks/request.h"

#include <algorithm>
#include <array>

#include "protocol/socks/address.h"
#include "protocol/socks/reply.h"
#include "protocol/socks/structs.h"
#include "util/net/io_error.h"

namespace qor::socks {

namespace {

constexpr std::size_t kHeaderSize = 4;  // VER CMD RSV ATYP
constexpr std::size_t kPortSize = 2;
constexpr std::size_t kIPv4Size = 4;
constexpr std::size_t kIPv6Size = 16;
constexpr std::size_t kDomainOffset = kHeaderSize + 1;  // after the name-length octet

// Octets a request of this address type needs at least; a domain name needs one octet.
std::size_t MinimumSize(std::uint8_t addressType) {
  switch (addressType) {
    case ATYP_IPV4:
      return kHeaderSize + kIPv4Size + kPortSize;
    case ATYP_IPV6:
      return kHeaderSize + kIPv6Size + kPortSize;
    case ATYP_DOMAIN:
      return kDomainOffset + 1 + kPortSize;
    default:
      return kHeaderSize + kPortSize;
  }
}

// Copies N octets without a bounds check; the caller must have made sure that offset + N lies
// within the message.
template <std::size_t N>
std::array<std::uint8_t, N> OctetsAt(std::span<const std::uint8_t> message, std::size_t offset) {
  std::array<std::uint8_t, N> octets;
  std::copy_n(message.begin() + static_cast<std::ptrdiff_t>(offset), N, octets.begin());
  return octets;
}

std::string HostText(std::span<const std::uint8_t> message, std::uint8_t addressType) {
  const std::size_t portOffset = message.size() - kPortSize;
  switch (addressType) {
    case ATYP_IPV4:
      return asio::ip::address_v4(OctetsAt<kIPv4Size>(message, kHeaderSize)).to_string();
    case ATYP_IPV6:
      return asio::ip::address_v6(OctetsAt<kIPv6Size>(message, kHeaderSize)).to_string();
    case ATYP_DOMAIN:
      return std::string(message.begin() + kDomainOffset, message.begin() + static_cast<std::ptrdiff_t>(portOffset));
    default:
      return {};
  }
}

}  // namespace

asio::awaitable<std::error_code> Request::NewReply(std::uint8_t rep, std::string_view replyAddr) const {
  const std::vector<std::uint8_t> reply = EncodeReply(rep, replyAddr);
  co_return co_await rw->WriteAll(reply);
}

asio::awaitable<std::error_code> Request::TCPReply(std::uint8_t rep) const {
  co_return co_await NewReply(rep, "0.0.0.0:0");
}

asio::awaitable<std::error_code> Request::UDPReply(std::uint8_t rep, std::string_view replyAddr) const {
  co_return co_await NewReply(rep, replyAddr);
}

Result<Request> ParseRequest(std::span<const std::uint8_t> message) {
  const std::size_t n = message.size();
  if (n >= 1 && message[0] != kVersion) return {{}, Error("sosck version supported")};
  const std::size_t need = n < kHeaderSize ? kHeaderSize : MinimumSize(message[3]);
  if (n < need) {
    return {{}, Error("socks request data length error n=" + std::to_string(n) + " need=" + std::to_string(need))};
  }

  Request request;
  request.ver = message[0];
  request.cmd = message[1];
  request.reserve = message[2];
  request.addressType = message[3];
  request.host = HostText(message, request.addressType);
  // The name travels on into the upstream's request line: control octets or blanks there would
  // let a client add lines of its own.
  if (std::any_of(request.host.begin(), request.host.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; })) {
    return {{}, Error("socks request domain name error")};
  }
  request.port = std::to_string(ReadPort(message.subspan(n - kPortSize).first<kPortSize>()));
  request.addr = JoinTarget(request.host, request.port);
  request.rawBytes.assign(message.begin(), message.end());
  return {std::move(request), {}};
}

asio::awaitable<Result<Request>> NewRequest(net::Conn& conn) {
  std::array<std::uint8_t, kRequestReadSize> buffer;
  const net::ReadResult read = co_await conn.ReadSome(buffer);
  // A failed read returns without a reply; only octets that arrived but did not parse are
  // answered.
  if (read.ec) co_return Result<Request>{{}, Error("read req data fail,ERR: " + net::ErrorText(read.ec))};

  // Only the first read.n octets were filled; the rest of the buffer is uninitialized.
  Result<Request> parsed = ParseRequest(std::span<const std::uint8_t>(buffer).first(read.n));
  // Set even when parsing failed, because the failure reply below writes through rw.
  parsed.value.rw = &conn;
  if (parsed.err) (void)co_await parsed.value.TCPReply(REP_GENERAL_FAILURE);
  co_return parsed;
}

}  // namespace qor::socks
