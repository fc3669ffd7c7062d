// The SOCKS5 client's view of an upstream proxy's answers, in the order the handshake reads
// them: method choice, sub-negotiation answer (when user/password was chosen), reply head,
// bound name length (for a name), bound address and port.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "protocol/socks/client_messages.h"
#include "protocol/socks/structs.h"

namespace {

const std::string kAddr = "example.com:443";

template <std::size_t N>
bool TakeExactly(qor::fuzz::Input& input, std::array<std::uint8_t, N>& out) {
  const auto taken = input.Take(N);
  if (taken.size() != N) return false;
  std::copy(taken.begin(), taken.end(), out.begin());
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qor;
  fuzz::Input input(data, size);

  std::array<std::uint8_t, 2> answer;
  if (!TakeExactly(input, answer)) return 0;
  const auto method = socks::ParseMethodChoice(answer, kAddr);
  if (method.err) return 0;
  if (method.value == socks::Method_USER_PASS) {
    if (socks::AuthRequest("user", "password", kAddr).err) fuzz::Fail();
    if (!TakeExactly(input, answer) || socks::CheckAuthAnswer(answer, kAddr)) return 0;
  }

  std::array<std::uint8_t, 4> head;
  if (!TakeExactly(input, head)) return 0;
  const auto bound = socks::ParseReplyHead(head, kAddr);
  if (bound.err) return 0;
  std::size_t length = bound.value.length;
  if (bound.value.lengthOctetFirst) {
    const auto octet = input.Take(1);
    if (octet.empty() || socks::CheckBoundNameLength(octet[0], kAddr)) return 0;
    length = octet[0];
  }
  if (length > 255) fuzz::Fail();
  input.Take(length);
  input.Take(2);
  return 0;
}
