/*
 * Loops over ReadSome, passing only the unfilled tail each time; an empty buffer succeeds without
 * a read.
 */
#include "util/net/read_full.h"

namespace qor::net {

asio::awaitable<std::error_code> ReadFull(Conn& conn, std::span<std::uint8_t> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ReadResult read = co_await conn.ReadSome(buffer.subspan(filled));
    if (read.ec) co_return read.ec;
    filled += read.n;
  }
  co_return std::error_code();
}

}  // namespace qor::net
