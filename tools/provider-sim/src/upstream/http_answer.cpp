#include "upstream/http_answer.h"

namespace provsim {

std::string HttpAnswer(int status, std::string_view reason, std::string_view content_type, std::string_view body,
                       bool keep_alive, std::string_view extra_fields) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  out += "Content-Type: " + std::string(content_type) + "\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out += keep_alive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  out += std::string(extra_fields);
  out += "\r\n";
  out += body;
  return out;
}

std::string HttpRefusal(int status, std::string_view reason, std::string_view text) {
  return HttpAnswer(status, reason, "text/plain; charset=utf-8", std::string(text) + "\n", false);
}

std::string ProxyAuthRequired(std::string_view text) {
  return HttpAnswer(407, "Proxy Authentication Required", "text/plain; charset=utf-8", std::string(text) + "\n", false,
                    "Proxy-Authenticate: Basic realm=\"provider-sim\"\r\n");
}

}  // namespace provsim
