/*
 * Reads one head from the client and parses it. The caller gets either a usable head or nothing,
 * in which case an answer that was due has already been written.
 */
#include "upstream/http_request_reader.h"

#include "upstream/http_answer.h"

namespace provsim {

awaitable<std::optional<HttpHead>> ReadRequestHead(BufferedStream& client) {
  auto text = co_await client.ReadHead(kMaxHttpHead, DeadlineIn(kMessageTimeout));
  if (text.err) {
    // Told apart by the error's text; other read failures end without an answer.
    if (text.err.Text() == "head too large") {
      co_await client.Write(HttpRefusal(431, "Request Header Fields Too Large", "head too large"),
                            DeadlineIn(kMessageTimeout));
    }
    co_return std::nullopt;
  }
  auto head = ParseHttpHead(text.value);
  if (head.err) {
    co_await client.Write(HttpRefusal(400, "Bad Request", head.err.Text()), DeadlineIn(kMessageTimeout));
    co_return std::nullopt;
  }
  co_return std::move(head.value);
}

}  // namespace provsim
