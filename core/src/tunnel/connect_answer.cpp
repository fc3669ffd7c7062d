#include "tunnel/connect_answer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "util/net/io_error.h"

namespace qor::CommonTcp {

namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";

// Position just past the head's empty line, or npos.
std::size_t HeadEnd(const std::vector<std::uint8_t>& received) {
  const auto found = std::search(received.begin(), received.end(), kHeadEnd.begin(), kHeadEnd.end());
  if (found == received.end()) return std::string_view::npos;
  return static_cast<std::size_t>(found - received.begin()) + kHeadEnd.size();
}

}  // namespace

asio::awaitable<Result<std::vector<std::uint8_t>>> ReadConnectAnswer(net::Conn& upstream) {
  using Answer = Result<std::vector<std::uint8_t>>;
  std::vector<std::uint8_t> received;
  std::array<std::uint8_t, kConnectAnswerReadSize> buffer;
  while (received.size() < kConnectAnswerMaxSize) {
    const net::ReadResult read = co_await upstream.ReadSome(buffer);
    received.insert(received.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read.n));
    if (const std::size_t end = HeadEnd(received); end != std::string_view::npos) {
      co_return Answer{{received.begin() + static_cast<std::ptrdiff_t>(end), received.end()}, {}};
    }
    if (read.ec) co_return Answer{{}, Error(net::ErrorText(read.ec))};
  }
  co_return Answer{{}, Error("answer head too long")};
}

}  // namespace qor::CommonTcp
