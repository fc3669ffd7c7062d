#include "protocol/socks/methods_request.h"

#include <algorithm>
#include <array>
#include <string>

#include "util/net/io_error.h"

namespace qor::socks {

namespace {

constexpr std::size_t kGreetingHeadSize = 2;  // VER, NMETHODS

Error LengthError(std::size_t n, std::size_t want) {
  return Error("socks methods data length error  n=" + std::to_string(n) + "  buf=" + std::to_string(want));
}

}  // namespace

std::span<const std::uint8_t> MethodsRequest::Methods() const {
  // Covers a default-constructed request, whose bytes are empty; subspan with an offset beyond the
  // size is undefined. The returned span points into bytes and is valid only while that vector is
  // unchanged.
  if (bytes.size() <= kGreetingHeadSize) return {};
  return std::span<const std::uint8_t>(bytes).subspan(kGreetingHeadSize);
}

bool MethodsRequest::Select(std::uint8_t method) const {
  const auto methods = Methods();
  return std::find(methods.begin(), methods.end(), method) != methods.end();
}

asio::awaitable<std::error_code> MethodsRequest::Reply(std::uint8_t method) const {
  // The array lives in the coroutine frame, so it stays valid while the write is suspended. rw
  // must be set before this runs.
  const std::array<std::uint8_t, 2> answer{kVersion, method};
  co_return co_await rw->WriteAll(answer);
}

Result<MethodsRequest> ParseMethodsRequest(std::span<const std::uint8_t> greeting) {
  const std::size_t n = greeting.size();
  // Tested before the length, so even a single wrong octet is reported as an unsupported version.
  if (n >= 1 && greeting[0] != kVersion) return {{}, Error("socks version not supported")};
  if (n < kGreetingHeadSize) return {{}, LengthError(n, kGreetingHeadSize)};
  const std::size_t want = std::size_t{greeting[1]} + kGreetingHeadSize;
  // For 05 02 00 02 the count is 2 and want is 4, which matches. Extra octets are refused just
  // like missing ones.
  if (n != want) return {{}, LengthError(n, want)};

  MethodsRequest request;
  request.ver = greeting[0];
  request.methodsCount = greeting[1];
  request.bytes.assign(greeting.begin(), greeting.end());
  return {std::move(request), {}};
}

asio::awaitable<Result<MethodsRequest>> NewMethodsRequest(net::Conn& conn, std::span<const std::uint8_t> preRead) {
  Result<MethodsRequest> parsed;
  if (preRead.size() >= kGreetingHeadSize) {
    parsed = ParseMethodsRequest(preRead);
  } else {
    std::array<std::uint8_t, kGreetingReadSize> buffer;
    const net::ReadResult read = co_await conn.ReadSome(buffer);
    if (read.ec) co_return Result<MethodsRequest>{{}, Error(net::ErrorText(read.ec))};
    parsed = ParseMethodsRequest(std::span<const std::uint8_t>(buffer).first(read.n));
  }
  parsed.value.rw = &conn;
  co_return parsed;
}

}  // namespace qor::socks
