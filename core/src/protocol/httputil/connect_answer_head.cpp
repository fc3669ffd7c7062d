#include "protocol/httputil/connect_answer_head.h"

#include <algorithm>
#include <string_view>

namespace qor::httputil {

namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";

}  // namespace

ConnectAnswerHead::Step ConnectAnswerHead::Add(std::span<const std::uint8_t> octets) {
  // The empty line may straddle two reads: look again at the last octets of the one before.
  const std::size_t from = received_.size() < kHeadEnd.size() ? 0 : received_.size() - (kHeadEnd.size() - 1);
  received_.insert(received_.end(), octets.begin(), octets.end());
  const auto start = received_.begin() + static_cast<std::ptrdiff_t>(from);
  const auto found = std::search(start, received_.end(), kHeadEnd.begin(), kHeadEnd.end());
  if (found != received_.end()) {
    end_ = static_cast<std::size_t>(found - received_.begin()) + kHeadEnd.size();
    // Judged by where the head ends, not by how much has arrived: the same answer is refused
    // whether the read that ends it is small or large.
    return end_ <= kConnectAnswerMaxSize ? Step::Done : Step::TooLong;
  }
  return received_.size() >= kConnectAnswerMaxSize ? Step::TooLong : Step::NeedMore;
}

std::vector<std::uint8_t> ConnectAnswerHead::Rest() const {
  return {received_.begin() + static_cast<std::ptrdiff_t>(end_), received_.end()};
}

std::string_view ConnectAnswerHead::StatusLine() const {
  const std::string_view head(reinterpret_cast<const char*>(received_.data()), end_);
  return head.substr(0, head.find("\r\n"));
}

}  // namespace qor::httputil
