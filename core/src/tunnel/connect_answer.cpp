#include "tunnel/connect_answer.h"

#include <array>

#include "protocol/httputil/connect_answer_head.h"
#include "util/net/io_error.h"

namespace qor::CommonTcp {

asio::awaitable<Result<std::vector<std::uint8_t>>> ReadConnectAnswer(net::Conn& upstream) {
  using Answer = Result<std::vector<std::uint8_t>>;
  using Step = httputil::ConnectAnswerHead::Step;
  httputil::ConnectAnswerHead head;
  std::array<std::uint8_t, kConnectAnswerReadSize> buffer;
  for (;;) {
    const net::ReadResult read = co_await upstream.ReadSome(buffer);
    const Step step = head.Add(std::span(buffer).first(read.n));
    if (step == Step::Done) co_return Answer{head.Rest(), {}};
    if (read.ec) co_return Answer{{}, Error(net::ErrorText(read.ec))};
    if (step == Step::TooLong) co_return Answer{{}, Error("answer head too long")};
  }
}

}  // namespace qor::CommonTcp
