// The HTTP upstream's answer to our CONNECT, as the octets of its reads. Input: a count octet,
// that many two-octet read sizes (used in turn), then the stream. Oracle: where the head ends, and
// so the outcome, does not depend on how the stream is split into reads, and no octet received
// after the head is lost.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_input.h"
#include "protocol/httputil/connect_answer_head.h"

namespace {

using qor::httputil::ConnectAnswerHead;

constexpr std::size_t kReadSize = 1024;  // the most one read of the reader takes

struct Outcome {
  ConnectAnswerHead::Step step = ConnectAnswerHead::Step::NeedMore;
  std::size_t received = 0;
  std::vector<std::uint8_t> rest;
};

Outcome Feed(std::span<const std::uint8_t> stream, std::span<const std::size_t> readSizes) {
  ConnectAnswerHead head;
  Outcome outcome;
  for (std::size_t i = 0; outcome.received < stream.size(); ++i) {
    const std::size_t n = std::min(readSizes[i % readSizes.size()], stream.size() - outcome.received);
    outcome.step = head.Add(stream.subspan(outcome.received, n));
    outcome.received += n;
    if (outcome.step != ConnectAnswerHead::Step::NeedMore) break;
  }
  if (outcome.step == ConnectAnswerHead::Step::Done) outcome.rest = head.Rest();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qor::fuzz::Input input(data, size);
  const auto count = input.Take(1);
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; !count.empty() && i < count[0] % 16; ++i) {
    const auto octets = input.Take(2);
    if (octets.size() == 2) sizes.push_back(1 + ((std::size_t{octets[0]} << 8 | octets[1]) % kReadSize));
  }
  if (sizes.empty()) sizes.push_back(1);
  const auto stream = input.Rest();
  const std::size_t whole[] = {kReadSize};

  const Outcome split = Feed(stream, sizes);
  const Outcome fast = Feed(stream, whole);
  if (split.step != fast.step) qor::fuzz::Fail();
  if (split.step != ConnectAnswerHead::Step::Done) return 0;
  const std::size_t headSize = fast.received - fast.rest.size();
  if (split.received - split.rest.size() != headSize) qor::fuzz::Fail();
  if (headSize > qor::httputil::kConnectAnswerMaxSize) qor::fuzz::Fail();
  for (const Outcome* outcome : {&split, &fast}) {
    if (!std::equal(outcome->rest.begin(), outcome->rest.end(),
                    stream.begin() + static_cast<std::ptrdiff_t>(headSize))) {
      qor::fuzz::Fail();
    }
  }
  return 0;
}
