#include "protocol/httputil/http_request.h"

#include <algorithm>

#include "protocol/httputil/url_host.h"
#include "protocol/inteface/client_ip.h"
#include "protocol/sni/sni.h"

namespace qor::httputil {

namespace {

constexpr std::size_t kQuotedHeadSize = 50;
constexpr std::uint8_t kTlsHandshakeRecord = 0x16;

std::string_view AsText(std::span<const std::uint8_t> octets) {
  return {reinterpret_cast<const char*>(octets.data()), octets.size()};
}

// The part of a bad head that error texts quote: its first 50 octets, or all but the last one
// of a shorter head (which drops the line end that usually closes it).
std::string Quote(std::string_view head) {
  if (head.size() > kQuotedHeadSize) return std::string(head.substr(0, kQuotedHeadSize));
  return std::string(head.substr(0, head.empty() ? 0 : head.size() - 1));
}

// Carriage return counts as a blank, so the one before the line feed never sticks to the last
// token.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view TrimBlanks(std::string_view text, std::string_view blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string_view TrimSpace(std::string_view text) { return TrimBlanks(text, " \t\r\n\v\f"); }

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return upper;
}

// The next blank-separated token of line from position, which moves past it.
std::string_view NextToken(std::string_view line, std::size_t& position) {
  while (position < line.size() && IsBlank(line[position])) ++position;
  const std::size_t start = position;
  while (position < line.size() && !IsBlank(line[position])) ++position;
  return line.substr(start, position - start);
}

}  // namespace

// Needs basicAuth to be set, as ParseHTTPRequest does. UserAuth is filled in before the validator
// is asked, so a refused request carries the IP too.
Error Request::BasicAuthByIp() {
  const std::string ip = inteface::ClientIP(remoteAddress);
  UserAuth = inteface::Auth{.UserIP = ip};
  if (basicAuth->ValidationUserByIp(ip)) return Error();
  answer = ErrorAnswer{401, "user forbidden,ip=" + ip + " info: not white list or insufficient flow"};
  return Error("basic auth fail");
}

Error Request::HTTPS() {
  if (Error err = BasicAuthByIp()) return err;
  Host = hostOrURL;
  addPortIfNot();
  return Error();
}

Error Request::HTTP() {
  if (Error err = BasicAuthByIp()) return err;
  URL = getHTTPUrl();
  Result<std::string> host = UrlHost(URL);
  if (host.err) return host.err;
  Host = std::move(host.value);
  addPortIfNot();
  return Error();
}

std::string Request::getHTTPUrl() const {
  if (!hostOrURL.starts_with('/')) return hostOrURL;
  const std::string host = getHeader("host");
  return host.empty() ? std::string() : "http://" + host + hostOrURL;
}

std::string Request::getHeader(std::string_view name) const {
  const std::string wanted = UpperCase(name);
  const std::string_view head = AsText(HeadBuf);
  // Header lines follow the request line, which is never taken for a header.
  std::size_t start = head.find("\r\n");
  while (start != std::string_view::npos) {
    start += 2;
    const std::size_t end = head.find("\r\n", start);
    const std::string_view line = TrimBlanks(head.substr(start, end - start), "\r\n ");
    // The next round starts at this line's end and skips its two octets; on the last line end is
    // npos, which stops the loop.
    start = end;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (UpperCase(TrimSpace(line.substr(0, colon))) == wanted) {
      return std::string(TrimSpace(line.substr(colon + 1)));
    }
  }
  return std::string();
}

void Request::addPortIfNot() {
  const std::string_view defaultPort = Method == "CONNECT" ? "443" : "80";
  // An IPv6 literal has colons of its own, so for a bracketed host the closing bracket decides:
  // "[::1]" becomes "[::1]:443" for CONNECT, while "[::1]:8443" stays as it is.
  const bool bracketed = Host.starts_with('[');
  const bool withoutPort = bracketed ? Host.ends_with(']') : Host.find(':') == std::string::npos;
  if (withoutPort) Host += ":" + std::string(defaultPort);
}

Result<Request> ParseHTTPRequest(std::span<const std::uint8_t> head, std::string remoteAddress,
                                 inteface::BasicAuthInterface& validator) {
  Request request;
  request.HeadBuf.assign(head.begin(), head.end());
  request.remoteAddress = std::move(remoteAddress);
  request.basicAuth = &validator;
  const std::string_view text = AsText(head);

  if (Result<std::string> name = sni::ServerNameFromBytes(head); !name.err && !name.value.empty()) {
    request.Method = "SNI";
    request.hostOrURL = "https://" + name.value + ":443";
    request.IsSNI = true;
  } else if (!head.empty() && head.front() == kTlsHandshakeRecord) {
    // A ClientHello that names no host has no target: its random octets must never be read as a
    // request line (now and then they hold a line feed and two tokens).
    return {std::move(request), Error("http decoder data err:" + Quote(text))};
  } else {
    const std::size_t lineFeed = text.find('\n');
    if (lineFeed == std::string_view::npos) {
      return {std::move(request), Error("http decoder data line err:" + Quote(text))};
    }
    const std::string_view line = text.substr(0, lineFeed);
    std::size_t position = 0;
    request.Method = std::string(NextToken(line, position));
    request.hostOrURL = std::string(NextToken(line, position));
  }
  if (request.Method.empty() || request.hostOrURL.empty()) {
    return {std::move(request), Error("http decoder data err:" + Quote(text))};
  }

  request.Method = UpperCase(request.Method);
  Error err = request.IsHTTPS() ? request.HTTPS() : request.HTTP();
  return {std::move(request), std::move(err)};
}

}  // namespace qor::httputil
