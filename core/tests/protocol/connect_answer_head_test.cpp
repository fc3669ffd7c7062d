// Where the upstream's answer to CONNECT ends, however its octets arrive.

#include <gtest/gtest.h>

#include <string>

#include "protocol/httputil/connect_answer_head.h"

namespace qor::httputil {
namespace {

using Step = ConnectAnswerHead::Step;

const char* NameOf(Step step) {
  switch (step) {
    case Step::NeedMore:
      return "NeedMore";
    case Step::Done:
      return "Done";
    case Step::TooLong:
      return "TooLong";
  }
  return "?";
}

// An answer head of exactly `size` octets, one long field making up the length.
std::string HeadOfSize(std::size_t size) {
  const std::string start = "HTTP/1.1 200 OK\r\nX-Padding: ";
  const std::string end = "\r\n\r\n";
  return start + std::string(size - start.size() - end.size(), 'p') + end;
}

struct AnswerCase {
  std::string name;
  std::string stream;     // what the upstream sends
  std::size_t readSize;   // each read brings this many octets, the last one fewer
  Step step;              // after the last read taken
  std::string rest = "";  // Done: what came after the head in the reads taken
};

class ConnectAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ConnectAnswer, EndsAfterTheEmptyLine) {
  const AnswerCase& c = GetParam();
  ConnectAnswerHead head;
  Step step = Step::NeedMore;
  for (std::size_t at = 0; at < c.stream.size() && step == Step::NeedMore; at += c.readSize) {
    const std::string read = c.stream.substr(at, c.readSize);
    step = head.Add({reinterpret_cast<const std::uint8_t*>(read.data()), read.size()});
  }
  ASSERT_STREQ(NameOf(step), NameOf(c.step));
  if (step == Step::Done) {
    const std::vector<std::uint8_t> rest = head.Rest();
    EXPECT_EQ(std::string(rest.begin(), rest.end()), c.rest);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectAnswer,
    ::testing::Values(
        AnswerCase{"established", "HTTP/1.1 200 Connection established\r\n\r\n", 1024, Step::Done},
        // The status is not examined: the client has its answer already.
        AnswerCase{"refusal_ends_the_same_way", "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", 1024, Step::Done},
        AnswerCase{"tunnel_octets_in_the_same_read", "HTTP/1.1 200 OK\r\n\r\n\x16\x03\x01", 1024, Step::Done,
                   "\x16\x03\x01"},
        AnswerCase{"only_the_last_read_is_taken", "HTTP/1.1 200 OK\r\n\r\nabcdef", 21, Step::Done, "ab"},
        AnswerCase{"empty_line_across_reads", "HTTP/1.1 200 OK\r\n\r\nabc", 18, Step::Done, "abc"},
        AnswerCase{"octet_by_octet", "HTTP/1.0 200 OK\r\nVia: x\r\n\r\n", 1, Step::Done},
        AnswerCase{"not_ended_yet", "HTTP/1.1 200 OK\r\n", 1024, Step::NeedMore},
        AnswerCase{"bare_line_feeds_do_not_end_it", "HTTP/1.1 200 OK\n\n", 1024, Step::NeedMore},
        AnswerCase{"head_at_the_limit", HeadOfSize(kConnectAnswerMaxSize) + "x", 1000, Step::Done, "x"},
        // The limit holds whatever the read sizes: reads of 1000 octets used to find this head in
        // the read that crossed the limit, reads of 1024 did not.
        AnswerCase{"head_past_the_limit_in_small_reads", HeadOfSize(kConnectAnswerMaxSize + 1), 1000, Step::TooLong},
        AnswerCase{"head_past_the_limit_in_full_reads", HeadOfSize(kConnectAnswerMaxSize + 1), 1024, Step::TooLong},
        AnswerCase{"no_empty_line_within_the_limit", std::string(kConnectAnswerMaxSize, 'h'), 1024, Step::TooLong}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace qor::httputil
