#include "tunnel/connect_answer.h"

#include <array>

#include "protocol/httputil/connect_answer_head.h"
#include "util/net/io_error.h"

namespace qor::CommonTcp {

namespace {

constexpr std::size_t kRefusalMaxSize = 200;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text as printable ASCII, cut to fit a log line and a tooltip.
std::string Printable(std::string_view text) {
  std::string out;
  // The cut counts octets, prefix included: after "bad answer: " (12) at most 188 of the line
  // remain.
  for (const char c : text.substr(0, kRefusalMaxSize)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  return out;
}

}  // namespace

asio::awaitable<Result<ConnectAnswer>> ReadConnectAnswer(net::Conn& upstream) {
  using Answer = Result<ConnectAnswer>;
  using Step = httputil::ConnectAnswerHead::Step;
  httputil::ConnectAnswerHead head;
  std::array<std::uint8_t, kConnectAnswerReadSize> buffer;
  for (;;) {
    const net::ReadResult read = co_await upstream.ReadSome(buffer);
    const Step step = head.Add(std::span(buffer).first(read.n));
    // Tested before read.ec, so a head completed by a read that also reports an error still
    // counts.
    if (step == Step::Done) co_return Answer{{std::string(head.StatusLine()), head.Rest()}, {}};
    if (read.ec) co_return Answer{{}, Error(net::ErrorText(read.ec))};
    if (step == Step::TooLong) co_return Answer{{}, Error("answer head too long")};
  }
}

// "HTTP/1.x SSS reason"
bool IsStatusLine(std::string_view line) {
  return line.size() >= 12 && line.starts_with("HTTP/1.") && line[8] == ' ' && IsDigit(line[9]) && IsDigit(line[10]) &&
         IsDigit(line[11]) && (line.size() == 12 || line[12] == ' ');
}

int StatusOf(std::string_view statusLine) {
  if (!IsStatusLine(statusLine)) return 0;
  return (statusLine[9] - '0') * 100 + (statusLine[10] - '0') * 10 + (statusLine[11] - '0');
}

std::string RefusalOf(std::string_view statusLine) {
  if (!IsStatusLine(statusLine)) return Printable("bad answer: " + std::string(statusLine));
  if (statusLine[9] == '2') return "";
  return Printable(statusLine.substr(9));
}

}  // namespace qor::CommonTcp
