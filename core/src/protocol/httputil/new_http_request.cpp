/*
 * Obtains the head of a proxy request, has ParseHTTPRequest judge it together with the client's
 * address and the validator, and sends the client the answer if the parser produced one. The parse
 * result is returned unchanged after that, so the caller sees the same outcome the client was told
 * about.
 */
#include "protocol/httputil/new_http_request.h"

#include <vector>

#include "protocol/httputil/http_error.h"
#include "util/net/io_error.h"

namespace qor::httputil {

asio::awaitable<Result<Request>> NewHTTPRequest(net::Conn& conn, std::size_t bufferSize,
                                                inteface::BasicAuthInterface& validator,
                                                std::span<const std::uint8_t> preRead) {
  std::vector<std::uint8_t> head;
  if (preRead.size() > 1) {
    head.assign(preRead.begin(), preRead.end());
  } else {
    head.resize(bufferSize);
    conn.SetReadDeadline(net::Clock::now() + kHeadReadTimeout);
    const net::ReadResult read = co_await conn.ReadSome(head);
    // Cleared before the result is examined, so no path leaves the head's time limit on the
    // connection.
    conn.SetReadDeadline(net::kNoDeadline);
    if (read.ec == asio::error::eof) co_return Result<Request>{{}, Error(std::string(net::kEofText))};
    if (read.ec) co_return Result<Request>{{}, Error("http decoder read err:" + net::ErrorText(read.ec))};
    // One read may fill only part of the buffer; the rest would reach the parser as zero octets.
    head.resize(read.n);
  }

  Result<Request> parsed = ParseHTTPRequest(head, conn.RemoteAddress(), validator);
  if (parsed.value.answer) co_await HttpError(conn, parsed.value.answer->message, parsed.value.answer->code);
  co_return parsed;
}

}  // namespace qor::httputil
