/*
 * Builds the proxy's error answer as one string and sends it. The string lives in the coroutine's
 * frame, so its octets stay valid until the write completes; the message must stay valid until the
 * coroutine starts.
 */
#include "protocol/httputil/http_error.h"

#include "protocol/httputil/status_text.h"

namespace qor::httputil {

std::string FormatHttpError(std::string_view message, int code) {
  std::string answer = "HTTP/1.1 " + std::to_string(code) + " ";
  answer += StatusText(code);
  answer +=
      " \nContent-Type: text/plain; charset=utf-8\n"
      "Proxy-Authenticate: Basic realm=\"proxy\"\n"
      "\n"
      "errorMsg: ";
  answer += message;
  return answer;
}

asio::awaitable<void> HttpError(net::Conn& writer, std::string_view message, int code) {
  const std::string answer = FormatHttpError(message, code);
  (void)co_await writer.WriteAll(net::Octets(answer));
}

}  // namespace qor::httputil
